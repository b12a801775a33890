// The row engine's sums of a numeric column over the visible records: whole
// hundredths add up as integers, other values with a compensated sum.
#include <cmath>

#include "grid/internal/grid_engine.h"

namespace grid {

const Engine::Cents& Engine::cents(size_t c) const {
    if (!cents_[c]) {
        auto cs = std::make_unique<Cents>();
        const db::Column& col = query_->column(static_cast<size_t>(fieldIndex(c)));
        cs->values.resize(rows_);
        cs->exact = true;
        for (size_t r = 0; r < rows_ && cs->exact; ++r) {
            if (col.isNull(r)) continue;
            const double v = col.number(r);
            const double x = v * 100.0;
            if (!(std::fabs(x) < 2e9)) {
                cs->exact = false;
                break;
            }
            const auto k = static_cast<int32_t>(x >= 0 ? x + 0.5 : x - 0.5);
            if (static_cast<double>(k) / 100.0 != v) cs->exact = false;
            cs->values[r] = k;
        }
        if (!cs->exact) {
            cs->values.clear();
            cs->values.shrink_to_fit();
        }
        cents_[c] = std::move(cs);
    }
    return *cents_[c];
}

double Engine::visibleSum(size_t c) const {
    const int fi = fieldIndex(c);
    if (fi < 0) return 0;
    const db::Column& col = query_->column(static_cast<size_t>(fi));
    if (col.kind() == db::FieldKind::Integer) {
        int64_t sum = 0;
        for (uint32_t r : visible_)
            if (!col.isNull(r)) sum += col.integer(r);
        return static_cast<double>(sum);
    }
    if (col.kind() != db::FieldKind::Double) return 0;
    // Amounts are whole hundredths: those add up exactly, as integers.
    if (const Cents& cs = cents(c); cs.exact) {
        int64_t sum = 0;
        const int32_t* v = cs.values.data();
        for (uint32_t r : visible_) sum += v[r];
        return static_cast<double>(sum) / 100.0;
    }
    // Neumaier's compensated sum: the total does not drift with the count.
    double sum = 0, comp = 0;
    for (uint32_t r : visible_) {
        if (col.isNull(r)) continue;
        const double v = col.number(r);
        const double t = sum + v;
        if (std::fabs(sum) >= std::fabs(v))
            comp += (sum - t) + v;
        else
            comp += (v - t) + sum;
        sum = t;
    }
    return sum + comp;
}

}  // namespace grid
