// The row engine's grouping: the group tree over the visible records, the
// rows of the view, and which groups are open (kept across reloads by path).
#include <algorithm>

#include "grid/internal/grid_engine.h"

namespace grid {

// Levels naming a column out of range are dropped, and identical columns and orders change
// nothing. Open paths survive only when the columns stay the same, because paths are built from
// those columns' values. The three rebuilds run in order because each reads what the one before
// produced.
void Engine::setGrouping(std::vector<GroupLevel> levels) {
    std::erase_if(levels, [this](const GroupLevel& g) { return g.column >= columns_.size(); });
    bool same = levels.size() == levels_.size();
    for (size_t i = 0; same && i < levels.size(); ++i)
        same = levels[i].column == levels_[i].column && levels[i].order == levels_[i].order;
    if (same) return;
    const bool sameColumns = [&] {
        if (levels.size() != levels_.size()) return false;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].column != levels_[i].column) return false;
        return true;
    }();
    if (!sameColumns) expandedPaths_.clear();
    levels_ = std::move(levels);
    rebuildOrder();
    rebuildVisible();
    rebuildGroups();
}

// rebuildOrder sorts by the group columns, so records of one group are contiguous in visible_.
// Each group is a run of equal rank inside its parent's run. A group stores its level, its first
// index in visible_ and its count. Its end is the index in groups_ just past its last descendant,
// so skipping a collapsed group jumps over its whole subtree.
void Engine::rebuildGroups() {
    groups_.clear();
    viewRows_.clear();
    if (levels_.empty() || visible_.empty()) {
        groups_.shrink_to_fit();
        viewRows_.shrink_to_fit();
        return;
    }
    // With no open paths, every group is collapsed and path building is skipped.
    const bool needPaths = !expandedPaths_.empty();
    // Depth-first, producing the groups in preorder.
    auto build = [&](auto&& self, uint32_t level, uint32_t begin, uint32_t end,
                     const std::string& prefix) -> void {
        const auto& rank = groupRank_[level];
        uint32_t i = begin;
        while (i < end) {
            uint32_t j = i + 1;
            const uint32_t rk = rank[visible_[i]];
            while (j < end && rank[visible_[j]] == rk) ++j;
            const size_t idx = groups_.size();
            groups_.push_back(Group{level, i, j - i, 0, false, {}});
            std::string path;
            if (needPaths) {
                path = prefix;
                // A path is a 0x1f byte before each level's folded value, outermost first, so
                // equal values under different parents give different paths.
                path.push_back('\x1f');
                appendFoldedValue(levels_[level].column, visible_[i], path);
                groups_[idx].expanded = expandedPaths_.count(path) != 0;
            }
            if (level + 1 < levels_.size()) self(self, level + 1, i, j, path);
            groups_[idx].end = static_cast<uint32_t>(groups_.size());
            i = j;
        }
    };
    build(build, 0, 0, static_cast<uint32_t>(visible_.size()), std::string{});
    rebuildViewRows();
}

// A view row is either a group index tagged with kGroupFlag or an index into visible_. Collapsed
// groups skip their subtree through end. Records appear only under an open deepest-level group,
// and only when all its parents are open too.
void Engine::rebuildViewRows() {
    viewRows_.clear();
    const auto last = static_cast<uint32_t>(levels_.size() - 1);
    size_t i = 0;
    while (i < groups_.size()) {
        const Group& g = groups_[i];
        viewRows_.push_back(kGroupFlag | static_cast<uint32_t>(i));
        if (!g.expanded) {
            i = g.end;
            continue;
        }
        if (g.level == last)
            for (uint32_t k = g.first; k < g.first + g.count; ++k) viewRows_.push_back(k);
        ++i;
    }
}

// The path is rebuilt from the group's first record, since every record in the group shares its
// values at this level and above. It is stored so the state survives the next rebuildGroups.
void Engine::setExpanded(uint32_t group, bool expanded) {
    if (group >= groups_.size() || groups_[group].expanded == expanded) return;
    groups_[group].expanded = expanded;
    // The group's path: the values of its own and its parents' columns.
    std::string path;
    const uint32_t record = visible_[groups_[group].first];
    for (uint32_t l = 0; l <= groups_[group].level; ++l) {
        path.push_back('\x1f');
        appendFoldedValue(levels_[l].column, record, path);
    }
    if (expanded)
        expandedPaths_.insert(path);
    else
        expandedPaths_.erase(path);
    rebuildViewRows();
}

// Groups come in preorder, so prefix[level] already holds the parent's path when a child is
// reached. Collapsing everything simply forgets all paths.
void Engine::setAllExpanded(bool expanded) {
    if (groups_.empty()) return;
    expandedPaths_.clear();
    if (expanded) {
        std::vector<std::string> prefix(levels_.size() + 1);
        for (Group& g : groups_) {
            g.expanded = true;
            std::string& path = prefix[g.level + 1];
            path = prefix[g.level];
            path.push_back('\x1f');
            appendFoldedValue(levels_[g.level].column, visible_[g.first], path);
            expandedPaths_.insert(path);
        }
    } else {
        for (Group& g : groups_) g.expanded = false;
    }
    rebuildViewRows();
}

// Opens every group containing position index of visible_, descending one level at a time, and
// returns the index's row in viewRows_. Without grouping, the index is returned unchanged. If the
// index is not found, the result is viewRows_.size().
size_t Engine::revealVisible(size_t index) {
    if (!grouped()) return index;
    bool changed = false;
    size_t i = 0;
    while (i < groups_.size()) {
        Group& g = groups_[i];
        if (index >= g.first && index < static_cast<size_t>(g.first) + g.count) {
            if (!g.expanded) {
                g.expanded = true;   // recorded below with its path
                std::string path;
                const uint32_t record = visible_[g.first];
                for (uint32_t l = 0; l <= g.level; ++l) {
                    path.push_back('\x1f');
                    appendFoldedValue(levels_[l].column, record, path);
                }
                expandedPaths_.insert(path);
                changed = true;
            }
            if (g.level + 1 == levels_.size()) break;
            ++i;
        } else {
            i = g.end;
        }
    }
    if (changed) rebuildViewRows();
    const auto it = std::find(viewRows_.begin(), viewRows_.end(), static_cast<uint32_t>(index));
    return static_cast<size_t>(it - viewRows_.begin());
}

}  // namespace grid
