-- The collection functions of the company database, and their helpers.
--
--   o_sameday_log_ins(pjsonincasramburs text)
--       records a whole Sameday report (a JSON array of objects) in
--       log_sameday_incasari, in one call.
--   o_sameday_preluare_anulare(pid bigint, pemitent text)
--       takes one take-over back: what it inserted goes, what it updated
--       gets its values before again; the record stays, marked.
--   o_generare_incasare_awb_sameday(pemitent text, pawb text, pdataawb date)
--       makes the VEK receipt (doc 'Ch_INC') of one logged collection and
--       allocates it to the invoice its client reference names, at most
--       what that invoice still owes.
--   log_sameday_chitante (a view): what the log view reads of the Sameday
--       receipts beyond its match (whose AWB, how much allocated).
--
-- All three run with the rights of the role vek_owner (SECURITY DEFINER) and a
-- fixed search_path; the account vek may only execute them. Messages are in
-- Romanian without diacritics, like the program's own.
-- The parameters are text, date and bigint: a value that the client sends
-- with its type left to the server resolves to them, as does a date sent as
-- a date.
--
-- Limits (db/README.md says the same; keep them in step):
--   134217728 bytes (128 MiB) of report text per call;
--   100 characters of AWB;
--   amounts a receipt can hold: doc.val_mon is numeric(15,2), so at most 13
--   digits before the decimal separator and 2 after.

\set ON_ERROR_STOP on

-- The conversions below are plain SQL expressions that the planner inlines
-- into the logging statement: no function call per value. They take texts
-- already trimmed by sameday_trim. (The planner inlines such a function only
-- while what it is given is cheap to repeat wherever the body names its
-- parameter again: the logging statement gives them columns of a stage of
-- its own, never expressions that call other functions. A function not
-- inlined runs as a query of its own for every value, many times slower.)

-- A value without the white space around it: every Unicode White_Space
-- character (tab to carriage return, space, U+0085, no-break spaces, the
-- typographic spaces U+2000-U+200A, line and paragraph separators, U+3000...)
-- plus the zero-width space and the byte-order mark.
create function sameday_trim(p text) returns text
language sql immutable parallel safe
return pg_catalog.btrim(p, U&' \0009\000A\000B\000C\000D\0085\00A0\1680\2000\2001\2002\2003\2004\2005\2006\2007\2008\2009\200A\2028\2029\202F\205F\3000\200B\FEFF');

-- An amount as the courier's report gives it, as numeric input ('1234.5'),
-- or NULL when it is no number this function reads: '1234,5', '1234.50',
-- '-3', '1.234,50', '1,234.50', '1,5E-7'. One separator alone is the decimal
-- one (comma or point); with both, the last is the decimal one and the other
-- groups thousands. More than 40 characters, or an exponent of more than
-- three digits, is no amount (and could not be converted safely).
create function sameday_amount_text(p text) returns text
language sql immutable parallel safe
-- Digits with at most one separator, as the workstations write amounts, are
-- told apart by what is left without the digits, no pattern matching needed.
return case pg_catalog.translate(p, '0123456789', '')
    when '' then case when pg_catalog.octet_length(p) between 1 and 40 then p end
    when ',' then case when pg_catalog.octet_length(p) between 2 and 40 then pg_catalog.replace(p, ',', '.') end
    when '.' then case when pg_catalog.octet_length(p) between 2 and 40 then p end
    else case
    when pg_catalog.length(p) > 40 then null
    when p ~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]{1,3})?$'
        then pg_catalog.replace(p, ',', '.')
    when p ~ '^[+-]?[0-9]{1,3}([.][0-9]{3})+(,[0-9]*)?$'
        then pg_catalog.replace(pg_catalog.replace(p, '.', ''), ',', '.')
    when p ~ '^[+-]?[0-9]{1,3}(,[0-9]{3})+([.][0-9]*)?$'
        then pg_catalog.replace(p, ',', '')
    end
end;

-- Whether an amount can become a receipt: doc.val_mon is numeric(15,2), so
-- less than 10^13, and not so small that its receipt would be 0.00 (the
-- posting rounds to 2 decimals; zero itself is kept, with its own note).
create function sameday_fits_receipt(v numeric) returns boolean
language sql immutable parallel safe
return pg_catalog.abs(v) < 10000000000000 and (v = 0 or pg_catalog.round(v, 2) <> 0);

-- A calendar date, or NULL when y, m, d make none.
create function sameday_make_date(y integer, m integer, d integer) returns date
language sql immutable parallel safe
return case
    when y between 1 and 9999 and m between 1 and 12
     and d >= 1 and (d <= 28 or d <= case when m = 2 then case when y % 4 = 0 and (y % 100 <> 0 or y % 400 = 0)
                                                    then 29 else 28 end
                              when m in (4, 6, 9, 11) then 30
                              else 31 end)
        then pg_catalog.make_date(y, m, d)
end;

-- A calendar date as the courier's report gives it, or NULL when it is none:
-- day.month.year ('15.03.2024', '5.3.2024') or year-month-day ('2024-03-15',
-- also with '/' or '.'), either optionally followed by a time of day
-- ('15.03.2024 14:30:00', '2024-03-15T14:30', '03.15.2024 2:30:00 PM'),
-- which is dropped. Day.month.year needs its full stops: 03/15/2024 is
-- ambiguous and is not taken.
create function sameday_text_to_date(p text) returns date
language sql immutable parallel safe
-- The two shapes the workstations write, dd.mm.yyyy and yyyy-mm-dd, are told
-- by their shape alone (every digit a 9), without pattern matching. The
-- patterns for the other forms spell each separator out rather than repeat
-- the first one by a back reference: a back reference makes PostgreSQL's
-- matcher many times slower (a report of 100,000 such dates took seconds).
return case pg_catalog.translate(p, '0123456789', '9999999999')
    when '99.99.9999'
        then sameday_make_date(pg_catalog.substr(p, 7, 4)::integer, pg_catalog.substr(p, 4, 2)::integer,
                               pg_catalog.substr(p, 1, 2)::integer)
    when '9999-99-99'
        then sameday_make_date(pg_catalog.substr(p, 1, 4)::integer, pg_catalog.substr(p, 6, 2)::integer,
                               pg_catalog.substr(p, 9, 2)::integer)
    else case
    when p ~ '^[0-9]{1,2}[.][0-9]{1,2}[.][0-9]{4}([ \t\u00a0T]+([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9]([.,][0-9]{1,9})?)? *([AaPp][.]?[Mm][.]?)?)?$'
        then sameday_make_date(pg_catalog.left(pg_catalog.split_part(p, '.', 3), 4)::integer,
                               pg_catalog.split_part(p, '.', 2)::integer,
                               pg_catalog.split_part(p, '.', 1)::integer)
    when p ~ '^[0-9]{4}(-[0-9]{1,2}-|/[0-9]{1,2}/|[.][0-9]{1,2}[.])[0-9]{1,2}([ \t\u00a0T]+([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9]([.,][0-9]{1,9})?)? *([AaPp][.]?[Mm][.]?)?)?$'
        then sameday_make_date(pg_catalog.left(p, 4)::integer,
                               pg_catalog.split_part(pg_catalog.substr(p, 6), pg_catalog.substr(p, 5, 1), 1)::integer,
                               pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(pg_catalog.substr(p, 6),
                                                                                      pg_catalog.substr(p, 5, 1), 2), 2),
                                                U&' \0009\00A0T')::integer)
    end
end;

-- A value quoted in a note, cut after 60 characters.
create function sameday_quote(p text) returns text
language sql immutable parallel safe
return '"' || pg_catalog.left(p, 60) || case when pg_catalog.length(p) > 60 then '..."' else '"' end;

-- Dates as the workstation writes them. The program says which short date it
-- used in the settings of the calling session (db/README.md):
--   wparvolen.data_scurta  the short date picture, as Windows writes one
--                          ("dd.MM.yyyy", "M/d/yyyy", "yyyy. MM. dd.",
--                          "d.M.yyyy 'г.'", "dd-MMM-yy");
--   wparvolen.ora_lunga    the long time picture ("HH:mm:ss", "h:mm:ss tt"),
--                          which follows the date in a cell with a time;
--   wparvolen.an_maxim     the last year a two-digit year stands for (2049:
--                          49 is 2049, 50 is 1950);
--   wparvolen.luni         where the picture names months: the 12 full names,
--                          then the 12 abbreviated ones, as an array text.
-- Without a picture, dates are read as sameday_text_to_date reads them.

-- The parts of a picture: runs of one picture letter (d M y g h H m s t) with
-- their length, and literal text between them (quoted text without its
-- quotes, '' as one quote; any other character is itself).
create function sameday_picture_parts(picture text, out letter text, out len integer, out lit text)
returns setof record
language plpgsql immutable parallel safe
as $$
declare
    n constant integer := pg_catalog.length(picture);
    i integer := 1;
    j integer;
    c text;
    acc text := '';
begin
    while i <= n loop
        c := pg_catalog.substr(picture, i, 1);
        if c = '''' and pg_catalog.substr(picture, i + 1, 1) = '''' then
            acc := acc || '''';
            i := i + 2;
        elsif c = '''' then
            j := i + 1;
            while j <= n loop
                if pg_catalog.substr(picture, j, 1) = '''' then
                    exit when pg_catalog.substr(picture, j + 1, 1) <> '''';
                    j := j + 1;
                end if;
                acc := acc || pg_catalog.substr(picture, j, 1);
                j := j + 1;
            end loop;
            i := j + 1;
        elsif pg_catalog.strpos('dMygHhmst', c) > 0 then
            j := i;
            while pg_catalog.substr(picture, j + 1, 1) = c loop
                j := j + 1;
            end loop;
            if acc <> '' then
                letter := null; len := null; lit := acc;
                return next;
                acc := '';
            end if;
            letter := c; len := j - i + 1; lit := null;
            return next;
            i := j + 1;
        else
            acc := acc || c;
            i := i + 1;
        end if;
    end loop;
    if acc <> '' then
        letter := null; len := null; lit := acc;
        return next;
    end if;
end
$$;

-- Literal text as a pattern matching it in lower case: punctuation escaped,
-- any run of white space (no-break spaces too) matching any such run.
create function sameday_pattern_text(p text) returns text
language sql immutable parallel safe
return pg_catalog.regexp_replace(
    pg_catalog.regexp_replace(pg_catalog.lower(p), '([!-/:-@[-`{-~])', '\\\1', 'g'),
    U&'[[:space:]\00A0\202F]+', U&'[[:space:]\00A0\202F]+', 'g');

-- The pattern of a time of day by a long time picture; by none: hours and
-- minutes, maybe seconds and their fractions, maybe AM/PM.
create function sameday_time_pattern(picture text) returns text
language sql immutable parallel safe
return case when picture is null
    then '(?:[01]?[0-9]|2[0-3]):[0-5][0-9](?::[0-5][0-9](?:[.,][0-9]{1,9})?)? *(?:[ap][.]?m[.]?)?'
    else (select pg_catalog.string_agg(
                     case when t.letter is null then sameday_pattern_text(t.lit)
                          when t.letter = 'h' then '(?:0?[0-9]|1[0-2])'
                          when t.letter = 'H' then '(?:[01]?[0-9]|2[0-3])'
                          when t.letter in ('m', 's') then '[0-5]?[0-9]'
                          when t.letter in ('t', 'g') then '[^[:digit:][:space:]]+'
                          else '[0-9]+' end, '' order by t.ord)
            from sameday_picture_parts(picture) with ordinality as t(letter, len, lit, ord))
end;

-- Every text of shapes followed by every text of tails. (Loops of plain
-- expressions: sameday_date_form runs no query for it.)
create function sameday_shapes_times(shapes text[], tails text[]) returns text[]
language plpgsql immutable parallel safe
as $$
declare
    out_shapes text[] := '{}';
    s text;
    t text;
begin
    foreach s in array shapes loop
        foreach t in array tails loop
            out_shapes := out_shapes || (s || t);
        end loop;
    end loop;
    return out_shapes;
end
$$;

-- How dates are read in this call, from the settings above. shape: the text
-- of an all-numeric picture with its digits as 9 and two-digit fields, the
-- year at ypos, the month at mpos, the day at dpos. shapes: its texts with a
-- day or month of one or two digits. sep cuts the fields of a text of the
-- picture apart: the year is field ky, the month km (a name when named), the
-- day kd (the last one followed by a character of tail: the first one after
-- it in the picture, or the space before a time). y2: the year has two
-- digits, ymax the last year they stand for. re: the whole text as a pattern,
-- its captures the fields in the order of fields ('d', 'm', 'y'); names: the
-- month names in lower case. oldok: the picture orders day, month, year or
-- year, month, day, as sameday_text_to_date does. hint: what a note names as
-- the form expected. Without a picture only hint is set.
create function sameday_date_form(out shape text, out ypos integer, out mpos integer, out dpos integer,
                                  out shapes text[], out sep text, out tail text, out ky integer,
                                  out km integer, out kd integer, out y2 boolean, out named boolean,
                                  out ymax integer, out re text, out fields text, out names text[],
                                  out oldok boolean, out hint text)
language plpgsql stable
as $$
declare
    picture constant text := nullif(pg_catalog.current_setting('wparvolen.data_scurta', true), '');
    year_max constant text := nullif(pg_catalog.current_setting('wparvolen.an_maxim', true), '');
    month_names constant text := nullif(pg_catalog.current_setting('wparvolen.luni', true), '');
    part record;
    pattern text := '';
    field text;
    lits text[] := array['', '', '', ''];
    numeric_only boolean := true;
    split_ok boolean := true;
begin
    hint := coalesce(picture, 'zz.ll.aaaa sau aaaa-ll-zz');
    if picture is null then
        return;
    end if;
    if year_max is null then
        ymax := 2049;
    elsif year_max ~ '^[0-9]{2,4}$' and year_max::integer >= 99 then
        ymax := year_max::integer;
    else
        raise exception 'Setarea wparvolen.an_maxim trebuie sa fie ultimul an scris cu doua cifre (ca 2049), nu %',
            sameday_quote(year_max) using errcode = 'invalid_parameter_value';
    end if;
    begin
        names := pg_catalog.lower(coalesce(month_names,
            '{January,February,March,April,May,June,July,August,September,October,November,December,'
            'Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec}'))::text[];
    exception when others then
        names := null;
    end;
    if pg_catalog.cardinality(names) is distinct from 24 or array_position(names, null) is not null then
        raise exception 'Setarea wparvolen.luni trebuie sa dea cele 12 nume ale lunilor, apoi cele 12 abrevieri, ca sir {...}, nu %',
            sameday_quote(month_names) using errcode = 'invalid_parameter_value';
    end if;
    fields := '';
    named := false;
    shape := '';
    shapes := array[''];
    for part in select * from sameday_picture_parts(picture) loop
        field := case when part.letter = 'd' and part.len <= 2 then 'd'
                      when part.letter = 'M' then 'm'
                      when part.letter = 'y' then 'y' end;
        if part.letter is null then
            pattern := pattern || sameday_pattern_text(part.lit);
            shape := shape || part.lit;
            shapes := sameday_shapes_times(shapes, array[part.lit]);
            lits[pg_catalog.length(fields) + 1] := lits[pg_catalog.length(fields) + 1] || part.lit;
            numeric_only := numeric_only and part.lit !~ '[0-9]';
            split_ok := split_ok and part.lit !~ '[0-9]';
        elsif field is null then
            -- A day of the week, an era, a time in the date: any word.
            pattern := pattern || case when part.letter in ('d', 'g', 't') then '[^[:digit:][:space:]]+'
                                       else '[0-9]+' end;
            numeric_only := false;
            split_ok := false;
        else
            pattern := pattern || case when pg_catalog.strpos(fields, field) = 0 then '(' else '(?:' end
                || case when field = 'm' and part.len > 2
                        then (select pg_catalog.string_agg(sameday_pattern_text(n), '|'
                                                           order by pg_catalog.length(n) desc, n)
                                from pg_catalog.unnest(names) n)
                        when field = 'y' and part.len > 2 then '[0-9]{4}'
                        when field = 'y' and part.len = 2 then '[0-9]{2}'
                        else '[0-9]{1,2}' end
                || ')';
            named := named or (field = 'm' and part.len > 2);
            -- (A field given twice, a one-letter year: no shape.)
            numeric_only := numeric_only and pg_catalog.strpos(fields, field) = 0
                            and not (field = 'm' and part.len > 2) and not (field = 'y' and part.len = 1);
            split_ok := split_ok and pg_catalog.strpos(fields, field) = 0 and not (field = 'y' and part.len = 1);
            if pg_catalog.strpos(fields, field) = 0 then
                fields := fields || field;
                case field when 'y' then ypos := pg_catalog.length(shape) + 1;
                           when 'm' then mpos := pg_catalog.length(shape) + 1;
                           else dpos := pg_catalog.length(shape) + 1; end case;
                if field = 'y' then
                    y2 := part.len <= 2;
                    shape := shape || case when y2 then '99' else '9999' end;
                    shapes := sameday_shapes_times(shapes, array[case when y2 then '99' else '9999' end]);
                else
                    shape := shape || '99';
                    shapes := sameday_shapes_times(shapes, array['9', '99']);
                end if;
            end if;
        end if;
    end loop;
    if pg_catalog.length(fields) < 3 then
        -- Without a day, a month and a year no date is read by the picture.
        shape := null; shapes := null; fields := null; names := null; y2 := null; ymax := null;
        return;
    end if;
    ky := pg_catalog.strpos(fields, 'y');
    km := pg_catalog.strpos(fields, 'm');
    kd := pg_catalog.strpos(fields, 'd');
    if not numeric_only then
        shape := null; shapes := null;
    end if;
    -- Cut at one separator: the same between the fields, none before them,
    -- no month name holding it, a month name not last.
    if split_ok and lits[1] = '' and lits[2] <> '' and lits[2] = lits[3]
       and not (named and (km = 3 or pg_catalog.strpos(pg_catalog.array_to_string(names, E'\n'),
                                                       pg_catalog.lower(lits[2])) > 0)) then
        sep := lits[2];
        tail := pg_catalog.left(lits[4], 1) || ' ';
    end if;
    oldok := fields in ('dmy', 'ymd') and not named;
    re := '(?i)^' || pattern || U&'(?:[[:space:]\00A0\202F]+'
          || sameday_time_pattern(nullif(pg_catalog.current_setting('wparvolen.ora_lunga', true), '')) || ')?$';
end
$$;

-- A date by the whole pattern of sameday_date_form (a picture with month
-- names, a time after the date, fields of one picture letter...), or NULL.
-- Called only for what the cheaper ways did not read.
create function sameday_date_by_pattern(p text, re text, fields text, ymax integer, names text[])
returns date
language plpgsql immutable parallel safe
as $$
declare
    m text[] := pg_catalog.regexp_match(pg_catalog.lower(p), re);
    y text;
    mo text;
begin
    if m is null then
        return null;
    end if;
    y := m[pg_catalog.strpos(fields, 'y')];
    mo := m[pg_catalog.strpos(fields, 'm')];
    return sameday_make_date(
        case when pg_catalog.length(y) <= 2 then ymax - ((ymax - y::integer) % 100) else y::integer end,
        case when mo ~ '^[0-9]+$' then mo::integer else (pg_catalog.array_position(names, mo) - 1) % 12 + 1 end,
        m[pg_catalog.strpos(fields, 'd')]::integer);
end
$$;

-- A date as the workstation wrote it, read by the form of sameday_date_form
-- (its columns, in its order), or NULL when it is none. Without a picture,
-- as sameday_text_to_date reads it. With one, the first way that reads it:
--   * the text of the picture's shape with two-digit fields, read at their
--     places (like the two shapes of sameday_text_to_date);
--   * a text of one of the shapes, or one the whole pattern matches (a time
--     after the date, month names; a match that captures nothing is quick),
--     cut at the picture's separator;
--   * for a picture that orders day, month, year or year, month, day, what
--     sameday_text_to_date reads;
--   * for a picture that cannot be cut so, the pattern's captures;
--   * for another order, what sameday_text_to_date reads (year-month-day
--     cannot be mistaken).
-- (Each field is written out once per call of sameday_make_date: an argument
-- that a helper names more than once must stay cheap, or it is not inlined.)
create function sameday_picture_date(p text, shape text, ypos integer, mpos integer, dpos integer,
                                     shapes text[], sep text, tail text, ky integer, km integer, kd integer,
                                     y2 boolean, named boolean, ymax integer, re text, fields text,
                                     names text[], oldok boolean) returns date
language sql immutable parallel safe
return case
    when re is null then sameday_text_to_date(p)
    else coalesce(
        case pg_catalog.translate(p, '0123456789', '9999999999')
            when shape then
                case when y2
                     then sameday_make_date(ymax - ((ymax - pg_catalog.substr(p, ypos, 2)::integer) % 100),
                                            pg_catalog.substr(p, mpos, 2)::integer,
                                            pg_catalog.substr(p, dpos, 2)::integer)
                     else sameday_make_date(pg_catalog.substr(p, ypos, 4)::integer,
                                            pg_catalog.substr(p, mpos, 2)::integer,
                                            pg_catalog.substr(p, dpos, 2)::integer) end end,
        case when sep is null
                  or not (pg_catalog.array_position(shapes, pg_catalog.translate(p, '0123456789', '9999999999'))
                          is not null
                          or p ~ re)
                 then null
             when named and y2
                 then sameday_make_date(
                          ymax - ((ymax - pg_catalog.left(pg_catalog.split_part(p, sep, ky), 2)::integer) % 100),
                          (pg_catalog.array_position(names, pg_catalog.lower(pg_catalog.split_part(p, sep, km))) - 1)
                              % 12 + 1,
                          pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, kd), 2), tail)::integer)
             when named
                 then sameday_make_date(
                          pg_catalog.left(pg_catalog.split_part(p, sep, ky), 4)::integer,
                          (pg_catalog.array_position(names, pg_catalog.lower(pg_catalog.split_part(p, sep, km))) - 1)
                              % 12 + 1,
                          pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, kd), 2), tail)::integer)
             when y2
                 then sameday_make_date(
                          ymax - ((ymax - pg_catalog.left(pg_catalog.split_part(p, sep, ky), 2)::integer) % 100),
                          pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, km), 2), tail)::integer,
                          pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, kd), 2), tail)::integer)
             else sameday_make_date(
                      pg_catalog.left(pg_catalog.split_part(p, sep, ky), 4)::integer,
                      pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, km), 2), tail)::integer,
                      pg_catalog.rtrim(pg_catalog.left(pg_catalog.split_part(p, sep, kd), 2), tail)::integer) end,
        case when oldok then sameday_text_to_date(p) end,
        case when sep is null and p <> '' then sameday_date_by_pattern(p, re, fields, ymax, names) end,
        case when not oldok then sameday_text_to_date(p) end)
end;

-- Raises the text as the refusal of the whole report; the return type lets it
-- stand inside an expression of the logging statement.
create function sameday_refuse(message text) returns text
language plpgsql stable
as $$
begin
    raise exception using message = message, errcode = 'invalid_parameter_value';
end
$$;

-- The twelve members of an object that the quick reading found odd: one
-- missing (the whole report is refused), null, an object or an array (taken
-- as the empty text, with a note). Called only for such objects. Returns the
-- twelve texts, then the note (NULL when there is none).
create function sameday_odd_members(obj json, ord bigint) returns text[]
language plpgsql immutable strict
as $$
declare
    names constant text[] := array['awb', 'numeDestinatar', 'judetDestinatar', 'orasDestinatar',
        'adresaDestinatar', 'adresaRidicare', 'referintaClient', 'sumaRamburs', 'dataAwb',
        'dataColectareRamburs', 'numarColeteLivrate', 'numeFisier'];
    labels constant text[] := array['AWB', 'Nume destinatar', 'Judet destinatar', 'Oras destinatar',
        'Adresa destinatar', 'Adresa ridicare', 'Referinta client', 'Suma ramburs', 'Data AWB',
        'Data colectare ramburs', 'Numar colete livrate', 'Nume fisier'];
    member json;
    vals text[];
    notes text[];
begin
    for i in 1 .. 12 loop
        member := obj -> names[i];
        if member is null then
            raise exception 'Elementul % din lista incasarilor nu are membrul "%" (membrii, scrisi exact asa: %)',
                ord, names[i], array_to_string(names, ', ')
                using errcode = 'invalid_parameter_value';
        end if;
        if json_typeof(member) in ('object', 'array', 'null') then
            vals[i] := '';
            notes := notes || format('%s nu este un text JSON, ci %s', labels[i], json_typeof(member));
        else
            vals[i] := obj ->> names[i];
        end if;
    end loop;
    return vals || nullif(array_to_string(notes, '; '), '');
end
$$;

-- The note of a row in a report that held \u0000 (which a text cannot hold):
-- the members where it was replaced with U+FFFD.
create function sameday_nul_note(vals text[]) returns text
language sql immutable parallel safe
return (select pg_catalog.string_agg(l || ' continea caracterul \u0000, inlocuit cu U+FFFD', '; ' order by i)
          from unnest(vals, array['AWB', 'Nume destinatar', 'Judet destinatar', 'Oras destinatar',
                   'Adresa destinatar', 'Adresa ridicare', 'Referinta client', 'Suma ramburs', 'Data AWB',
                   'Data colectare ramburs', 'Numar colete livrate', 'Nume fisier'])
                   with ordinality as u(v, l, i)
         where pg_catalog.strpos(v, U&'\FFFD') > 0);

-- Whether a logged collection has its receipt, seen as of now: a posting
-- committed after the calling statement began counts. Volatile and plpgsql,
-- so never inlined and each call takes a fresh snapshot.
create function sameday_has_receipt(pdata date, pawb text) returns boolean
language plpgsql volatile
as $$
begin
    return exists (select from doc d
                    where d.data_doc = pdata and d.tip_doc = 'Ch_INC' and d.nr_doc = right(pawb, 15));
end
$$;

-- The note of a logged collection that has its receipt and that a report
-- gives with other values: what differs, the logged value first.
-- (A body in quotes: the table's columns can still change type.)
create function sameday_posted_note(old log_sameday_incasari, new log_sameday_incasari) returns text
language sql immutable parallel safe
as $$
select 'Incasarea are deja chitanta in VEK; valorile din log raman neschimbate. '
    || pg_catalog.format('Diferente in fisierul "%s": ', new.nume_fisier)
    || nullif(pg_catalog.concat_ws('; ',
        case when old.nume_destinatar is distinct from new.nume_destinatar
             then pg_catalog.format('Nume destinatar "%s" -> "%s"', old.nume_destinatar, new.nume_destinatar) end,
        case when old.judet_destinatar is distinct from new.judet_destinatar
             then pg_catalog.format('Judet destinatar "%s" -> "%s"', old.judet_destinatar, new.judet_destinatar) end,
        case when old.oras_destinatar is distinct from new.oras_destinatar
             then pg_catalog.format('Oras destinatar "%s" -> "%s"', old.oras_destinatar, new.oras_destinatar) end,
        case when old.adresa_destinatar is distinct from new.adresa_destinatar
             then pg_catalog.format('Adresa destinatar "%s" -> "%s"', old.adresa_destinatar, new.adresa_destinatar) end,
        case when old.adresa_ridicare is distinct from new.adresa_ridicare
             then pg_catalog.format('Adresa ridicare "%s" -> "%s"', old.adresa_ridicare, new.adresa_ridicare) end,
        case when old.referinta_client is distinct from new.referinta_client
             then pg_catalog.format('Referinta client "%s" -> "%s"', old.referinta_client, new.referinta_client) end,
        case when old.suma_ramburs is distinct from new.suma_ramburs
             then pg_catalog.format('Suma ramburs "%s" -> "%s"', old.suma_ramburs,
                                    coalesce(new.suma_ramburs::text,
                                             pg_catalog.substring(new.err_ins_vek, 'Suma ramburs "(.*?)" nu '),
                                             '')) end,
        case when old.data_colectare_ramburs is distinct from new.data_colectare_ramburs
             then pg_catalog.format('Data colectare ramburs "%s" -> "%s"',
                                    pg_catalog.to_char(old.data_colectare_ramburs, 'DD.MM.YYYY'),
                                    coalesce(pg_catalog.to_char(new.data_colectare_ramburs, 'DD.MM.YYYY'),
                                             pg_catalog.substring(new.err_ins_vek,
                                                                  'Data colectare ramburs "(.*?)" nu '),
                                             '')) end,
        case when old.numar_colete_livrate is distinct from new.numar_colete_livrate
             then pg_catalog.format('Numar colete livrate "%s" -> "%s"', old.numar_colete_livrate,
                                    new.numar_colete_livrate) end), '')
$$;

-- What tells apart collections without an AWB: every value but the AWB, the
-- two dates and the note, as one text (NULL and the empty text told apart).
-- A report's row without AWB is the same collection as a logged one when this
-- text is the same.
create function sameday_fara_awb_cheie(pnume text, pjudet text, poras text, padresa text, pridicare text,
                                       preferinta text, psuma numeric, pcolete text, pfisier text)
returns text
language sql stable parallel safe
return row(pnume, pjudet, poras, padresa, pridicare, preferinta, psuma, pcolete, pfisier)::text;

-- The key by which a report's row with a readable AWB date replaces a
-- logged row without one: the AWB, or for a row without AWB its other values.
create function sameday_cheie_inlocuire(pawb text, pnume text, pjudet text, poras text, padresa text,
                                        pridicare text, preferinta text, psuma numeric, pcolete text,
                                        pfisier text)
returns text
language sql stable parallel safe
return case when pawb is not null then 'AWB ' || pawb
            else 'FARA AWB ' || sameday_fara_awb_cheie(pnume, pjudet, poras, padresa, pridicare, preferinta, psuma,
                                                       pcolete, pfisier) end;

-- The kinds of note, as the take-over's result names them, and how each is
-- found in err_ins_vek ("; " before the note: each part of it follows one).
create function sameday_tipuri_nota() returns table (ord integer, tip text, model text)
language sql immutable parallel safe
as $$
values (1, 'data AWB lipsa', '%; Data AWB lipsa%'),
       (2, 'data AWB care nu se poate citi', '%; Data AWB "%'),
       (3, 'data colectare ramburs care nu se poate citi', '%; Data colectare ramburs "%'),
       (4, 'AWB lipsa', '%; AWB lipsa%'),
       (5, 'AWB mai lung de 100 de caractere', '%; AWB-ul are %'),
       (6, 'AWB repetat in raport', '%; AWB-ul apare de %'),
       (7, 'suma ramburs lipsa', '%; Suma ramburs lipsa%'),
       (8, 'suma ramburs care nu este un numar', '%; Suma ramburs "%" nu este un numar%'),
       (9, 'suma ramburs care nu incape intr-o chitanta', '%; Suma ramburs "%" nu incape %'),
       (10, 'suma ramburs care nu este pozitiva', '%; Suma ramburs "%" nu este pozitiva%'),
       (11, 'suma ramburs cu mai mult de 2 zecimale', '%; Suma ramburs "%" are mai mult de 2 zecimale%'),
       (12, 'valoare care nu este text', '%; % nu este un text JSON, ci %'),
       (13, 'caracter \u0000 inlocuit', '%; % continea caracterul \\u0000%')
$$;

-- The logging statement of o_sameday_log_ins, which calls it with the report
-- as text (ptext) and, when it reads it the general way, as JSON (preport).
-- Returns the counts of o_sameday_log_ins's result and, for the quick
-- reading, what tells whether it held: how many objects ended the array
-- (ultime), the place of the last object (max_ord) and of the one that ended
-- it (ultim_ord), and how many collections it found more than once
-- (repetate). With pnote_randuri, also the report's collections that drew a
-- note (note_randuri, a JSON array in the report's order: obiect, the
-- object's place in the array from 1; awb; data_awb; suma_ramburs; nota);
-- otherwise NULL.
--
-- Reading.
--   pquick: the text begins as the program writes it, '[{"awb":"'. It is cut
--     at every '"},{"awb":"' (string_to_table, no JSON parser over the whole
--     text) and each piece is made an object again, '{"awb":"' || piece ||
--     '"}' (the last one up to its '"}]'), which json_in checks and
--     json_to_record reads. When every piece is a JSON object and only the
--     last one ends the array, the text is exactly '[' objects joined by ','
--     ']': a JSON array of those objects, wherever the cuts fell. Otherwise
--     (a piece that is no object raises a data exception; ultime, ultim_ord)
--     o_sameday_log_ins undoes the attempt and reads the text again the
--     general way. Checking and reading a 40 MB text as JSON in one piece
--     costs about three times as much as cutting it and reading 100,000
--     small objects (mostly the memory the large text's copies take).
--   not pquick: json_array_elements over the whole array, then the same.
-- Then both: members by name, odd members noted; trimming, conversions and
-- notes, one pass; the collections given more than once (the general way
-- merges them; the quick way only counts them, and when there are any the
-- report is read again the general way); the upsert.
-- What taking the take-over back needs: the key of every row inserted with
-- an AWB (noi_awb, noi_data_awb; rows without AWB: fara_awb_noi), and
-- (jurnal, without id_preluare) the values before of every row updated and
-- of every row deleted. The collections of the report already logged are locked first,
-- in the order of their key (dated ones by data_awb and awb, then undated
-- ones by awb), and read under their locks: their values before. A row that
-- another take-over logged after this statement began is not among them;
-- fara_vechi counts those updated all the same (o_sameday_log_ins then runs
-- the statement again).
create function sameday_log_report(ptext text, preport json, pquick boolean, phad_nul boolean,
                                   pnote_randuri boolean,
                                   out randuri integer, out noi integer, out actualizate integer,
                                   out pastrate_postate integer, out cu_nota integer, out suma_ramburs numeric,
                                   out ultime bigint, out max_ord bigint, out ultim_ord bigint,
                                   out repetate bigint, out fara_awb_noi tid[], out tipuri_nota text,
                                   out noi_awb text[], out noi_data_awb date[],
                                   out jurnal log_sameday_preluari_jurnal[], out fara_vechi bigint,
                                   out note_randuri json)
language sql volatile
as $$
    -- Each stage ends in "offset 0", so that what it computes is computed once
    -- per object rather than wherever it is used.
    with quick_pieces as (
        select o.ord, o.obj, strpos(o.obj, '"}]') as k
          from (select o.ord, case when o.ord = 1 then substr(o.obj, 10) else o.obj end as obj
                  from string_to_table(ptext, '"},{"awb":"') with ordinality as o(obj, ord)
                 where pquick) as o
        offset 0
    ),
    -- The last object ends the array: '"}]' and white space after it.
    quick_ends as (
        select e.ord, e.obj, e.k, e.k > 0 and rtrim(substr(e.obj, e.k), E' \t\n\r') = '"}]' as is_last
          from quick_pieces e
        offset 0
    ),
    elements as (
        select e.ord, e.is_last,
               ('{"awb":"' || case when e.is_last then left(e.obj, e.k - 1) else e.obj end || '"}')::json as v
          from quick_ends e
        union all
        select e.ord, false, e.v
          from json_array_elements(preport) with ordinality as e(v, ord)
         where not pquick
    ),
    members as (
        select e.ord, e.is_last, r.*,
               -- A member missing or null leaves its column NULL; an object or
               -- array member shows as a "{" after the first character or a
               -- "[" anywhere (which a string holding one shows too: such an
               -- object is merely read the slow way).
               r.awb is null or r."numeDestinatar" is null or r."judetDestinatar" is null
               or r."orasDestinatar" is null or r."adresaDestinatar" is null or r."adresaRidicare" is null
               or r."referintaClient" is null or r."sumaRamburs" is null or r."dataAwb" is null
               or r."dataColectareRamburs" is null or r."numarColeteLivrate" is null or r."numeFisier" is null
               or e.v::text like '%[%' or e.v::text like '_%{%' as odd,
               e.v
          from elements e
         cross join lateral json_to_record(
                   case when json_typeof(e.v) = 'object' then e.v
                        else sameday_refuse(format('Elementul %s din lista incasarilor nu este un obiect JSON, ci %s',
                                                   e.ord, json_typeof(e.v)))::json end)
                as r(awb text, "numeDestinatar" text, "judetDestinatar" text, "orasDestinatar" text,
                     "adresaDestinatar" text, "adresaRidicare" text, "referintaClient" text, "sumaRamburs" text,
                     "dataAwb" text, "dataColectareRamburs" text, "numarColeteLivrate" text, "numeFisier" text)
        offset 0
    ),
    -- Objects with a missing, null, object or array member are read member by member.
    odd as (
        select m.*, case when m.odd then sameday_odd_members(m.v, m.ord) end as o
          from members m
        offset 0
    ),
    raw as (
        select m.ord, m.is_last,
               coalesce(m.o[1], m.awb) as awb,
               coalesce(m.o[2], m."numeDestinatar") as nume_destinatar,
               coalesce(m.o[3], m."judetDestinatar") as judet_destinatar,
               coalesce(m.o[4], m."orasDestinatar") as oras_destinatar,
               coalesce(m.o[5], m."adresaDestinatar") as adresa_destinatar,
               coalesce(m.o[6], m."adresaRidicare") as adresa_ridicare,
               coalesce(m.o[7], m."referintaClient") as referinta_client,
               coalesce(m.o[8], m."sumaRamburs") as t_suma,
               coalesce(m.o[9], m."dataAwb") as t_data_awb,
               coalesce(m.o[10], m."dataColectareRamburs") as t_data_col,
               coalesce(m.o[11], m."numarColeteLivrate") as numar_colete_livrate,
               coalesce(m.o[12], m."numeFisier") as nume_fisier,
               m.o[13] as odd_note
          from odd m
    ),
    trimmed as (
        select r.*,
               sameday_trim(r.awb) as awb_t,
               sameday_trim(r.t_suma) as suma_t,
               sameday_trim(r.t_data_awb) as data_awb_t,
               sameday_trim(r.t_data_col) as data_col_t
          from raw r
        offset 0
    ),
    -- An object whose members are all empty (a blank row) is passed over.
    converted as (
        select t.*,
               sameday_amount_text(t.suma_t)::numeric as suma_n,
               sameday_picture_date(t.data_awb_t, f.shape, f.ypos, f.mpos, f.dpos, f.shapes, f.sep, f.tail, f.ky,
                                    f.km, f.kd, f.y2, f.named, f.ymax, f.re, f.fields, f.names, f.oldok)
                   as data_awb,
               sameday_picture_date(t.data_col_t, f.shape, f.ypos, f.mpos, f.dpos, f.shapes, f.sep, f.tail, f.ky,
                                    f.km, f.kd, f.y2, f.named, f.ymax, f.re, f.fields, f.names, f.oldok)
                   as data_colectare_ramburs,
               f.hint as date_hint,
               case when t.awb_t <> '' and length(t.awb) <= 100 then t.awb end as awb_key,
               t.awb_t = '' and sameday_trim(concat(t.nume_destinatar, t.judet_destinatar, t.oras_destinatar,
                   t.adresa_destinatar, t.adresa_ridicare, t.referinta_client, t.t_suma, t.t_data_awb,
                   t.t_data_col, t.numar_colete_livrate)) = '' as blank
          from trimmed t, sameday_date_form() f
        offset 0
    ),
    noted as (
        select c.ord, c.is_last, c.blank, c.awb_key as awb, c.nume_destinatar, c.judet_destinatar, c.oras_destinatar,
               c.adresa_destinatar, c.adresa_ridicare, c.referinta_client,
               case when sameday_fits_receipt(c.suma_n) then c.suma_n end as suma_ramburs,
               c.data_awb, c.data_colectare_ramburs, c.numar_colete_livrate, c.nume_fisier,
               concat_ws('; ',
                   c.odd_note,
                   case when c.awb_t = '' then 'AWB lipsa'
                        when c.awb_key is null
                        then format('AWB-ul are %s caractere, mai mult de 100; randul a fost inregistrat fara AWB: %s',
                                    length(c.awb), sameday_quote(c.awb)) end,
                   case when c.suma_t = '' then 'Suma ramburs lipsa'
                        when c.suma_n is null
                             and c.suma_t !~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$'
                        then format('Suma ramburs %s nu este un numar', sameday_quote(c.t_suma))
                        when c.suma_n is null or not sameday_fits_receipt(c.suma_n)
                        then format('Suma ramburs %s nu incape intr-o chitanta (cel mult 13 cifre inainte de '
                                    'virgula, cel putin 0,01)', sameday_quote(c.t_suma))
                        when c.suma_n <= 0
                        then format('Suma ramburs %s nu este pozitiva', sameday_quote(c.t_suma))
                        when c.suma_n <> round(c.suma_n, 2)
                        then format('Suma ramburs %s are mai mult de 2 zecimale; chitanta va avea %s',
                                    sameday_quote(c.t_suma), round(c.suma_n, 2)) end,
                   case when c.data_awb_t = '' then 'Data AWB lipsa'
                        when c.data_awb is null
                        then format('Data AWB %s nu este o data (%s)', sameday_quote(c.t_data_awb), c.date_hint) end,
                   case when c.data_col_t <> '' and c.data_colectare_ramburs is null
                        then format('Data colectare ramburs %s nu este o data (%s)', sameday_quote(c.t_data_col),
                                    c.date_hint) end,
                   case when phad_nul
                        then sameday_nul_note(array[c.awb, c.nume_destinatar, c.judet_destinatar, c.oras_destinatar,
                                 c.adresa_destinatar, c.adresa_ridicare, c.referinta_client, c.t_suma,
                                 c.t_data_awb, c.t_data_col, c.numar_colete_livrate, c.nume_fisier]) end
               ) as note
          from converted c
    ),
    src as materialized (
        select n.*, case when n.awb is null then n.ord end as cheie_fara_awb
          from noted n
    ),
    -- Read the general way, one object per collection: the later one, and a
    -- note when there were more. (Read quickly, none is looked for: the upsert
    -- refuses to write one row twice, and the report is read again.)
    deduped as materialized (
        select distinct on (d.data_awb, d.awb collate "C", d.cheie_fara_awb)
               d.ord, d.is_last, d.blank, d.awb, d.nume_destinatar, d.judet_destinatar, d.oras_destinatar,
               d.adresa_destinatar, d.adresa_ridicare, d.referinta_client, d.suma_ramburs, d.data_awb,
               d.data_colectare_ramburs, d.numar_colete_livrate, d.nume_fisier,
               concat_ws('; ', nullif(d.note, ''),
                   case when d.copies > 1
                        then format('AWB-ul apare de %s ori in raport cu aceeasi data; s-a pastrat ultimul rand',
                                    d.copies) end) as note,
               d.cheie_fara_awb
          from (select s.*,
                       count(*) over (partition by s.data_awb, s.awb collate "C", s.cheie_fara_awb
                                      order by s.ord desc
                                      rows between unbounded preceding and unbounded following) as copies
                  from src s
                 where not pquick and not s.blank) d
         order by d.data_awb, d.awb collate "C", d.cheie_fara_awb, d.ord desc
    ),
    -- The keys of the report's collections whose AWB date could be read
    -- (sameday_cheie_inlocuire), made only when the log or the report has a
    -- row without a date to compare them with. A row without AWB whose values
    -- the report also gives without a date is another row of the workbook,
    -- not a correction: its key is left out.
    undated_keys as (
        select sameday_cheie_inlocuire(s.awb, s.nume_destinatar, s.judet_destinatar, s.oras_destinatar,
                                       s.adresa_destinatar, s.adresa_ridicare, s.referinta_client, s.suma_ramburs,
                                       s.numar_colete_livrate, s.nume_fisier) as cheie
          from (select * from src where pquick union all select * from deduped) as s
         where not s.blank and s.data_awb is null and s.awb is null
    ),
    dated_keys as (
        select k.cheie
          from (select s.awb,
                       sameday_cheie_inlocuire(s.awb, s.nume_destinatar, s.judet_destinatar, s.oras_destinatar,
                                               s.adresa_destinatar, s.adresa_ridicare, s.referinta_client,
                                               s.suma_ramburs, s.numar_colete_livrate, s.nume_fisier) as cheie
                  from (select * from src where pquick union all select * from deduped) as s
                 where not s.blank and s.data_awb is not null
                   and (exists (select from log_sameday_incasari x where x.data_awb is null)
                        or exists (select from (select * from src where pquick union all select * from deduped) as y
                                    where not y.blank and y.data_awb is null))) as k
         where k.awb is not null or k.cheie not in (select u.cheie from undated_keys u)
    ),
    -- The report's collections already logged, locked before anything is
    -- written, in the order of their key (as the take-back locks them), and
    -- read under their locks: their values before the take-over. The undated
    -- ones after the dated ones (the condition on the count makes the first
    -- set locked before the second, and both before the writes below).
    before_dated as materialized (
        select l.*
          from log_sameday_incasari l
         where l.data_awb is not null and l.awb is not null
           and (l.data_awb, l.awb) in (select s.data_awb, s.awb
                                         from (select * from src where pquick union all select * from deduped) as s
                                        where not s.blank and s.data_awb is not null and s.awb is not null)
         order by l.data_awb, l.awb
           for update of l
    ),
    before_undated as materialized (
        select l.*
          from log_sameday_incasari l
         where l.data_awb is null and l.awb is not null
           and l.awb in (select s.awb
                           from (select * from src where pquick union all select * from deduped) as s
                          where not s.blank and s.data_awb is null and s.awb is not null
                            and 'AWB ' || s.awb not in (select k.cheie from dated_keys k))
           and (select count(*) from before_dated) >= 0
         order by l.awb
           for update of l
    ),
    -- A collection logged earlier without a readable AWB date that the report
    -- now gives with one: the row without the date goes, the dated one takes
    -- its place (without a date there is no receipt to keep).
    replaced as (
        delete from log_sameday_incasari u
         where u.data_awb is null
           and sameday_cheie_inlocuire(u.awb, u.nume_destinatar, u.judet_destinatar, u.oras_destinatar,
                                       u.adresa_destinatar, u.adresa_ridicare, u.referinta_client, u.suma_ramburs,
                                       u.numar_colete_livrate, u.nume_fisier) in (select k.cheie from dated_keys k)
           and (select count(*) from before_undated) >= 0
        returning u.*
    ),
    -- The upsert. A collection already logged is re-read under its row lock
    -- (ON CONFLICT waits for a posting that holds it) and its receipt looked
    -- up as of then; a row whose values are all the same is left alone.
    recorded as (
        insert into log_sameday_incasari as l
               (data_log, awb, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar,
                adresa_ridicare, referinta_client, suma_ramburs, data_awb, data_colectare_ramburs,
                numar_colete_livrate, nume_fisier, err_ins_vek)
        select localtimestamp, s.awb, s.nume_destinatar, s.judet_destinatar, s.oras_destinatar,
               s.adresa_destinatar, s.adresa_ridicare, s.referinta_client, s.suma_ramburs, s.data_awb,
               s.data_colectare_ramburs, s.numar_colete_livrate, s.nume_fisier, nullif(s.note, '')
          from (select * from src where pquick union all select * from deduped) as s
         -- A row without AWB is logged again only if no row of its date has all its values.
         where not s.blank and s.data_awb is not null and (select count(*) from before_undated) >= 0
           and (s.awb is not null
                or not exists (select from log_sameday_incasari x
                                where x.data_awb = s.data_awb and x.awb is null
                                  and (x.nume_destinatar, x.judet_destinatar, x.oras_destinatar, x.adresa_destinatar,
                                         x.adresa_ridicare, x.referinta_client, x.suma_ramburs, x.data_colectare_ramburs,
                                         x.numar_colete_livrate, x.nume_fisier)
                                      is not distinct from
                                      (s.nume_destinatar, s.judet_destinatar, s.oras_destinatar, s.adresa_destinatar,
                                         s.adresa_ridicare, s.referinta_client, s.suma_ramburs, s.data_colectare_ramburs,
                                         s.numar_colete_livrate, s.nume_fisier)))
        on conflict (data_awb, awb) do update
           set (data_log, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar,
                adresa_ridicare, referinta_client, suma_ramburs, data_colectare_ramburs,
                numar_colete_livrate, nume_fisier, err_ins_vek)
             = (select case when k.posted then l.data_log else excluded.data_log end,
                       case when k.posted then l.nume_destinatar else excluded.nume_destinatar end,
                       case when k.posted then l.judet_destinatar else excluded.judet_destinatar end,
                       case when k.posted then l.oras_destinatar else excluded.oras_destinatar end,
                       case when k.posted then l.adresa_destinatar else excluded.adresa_destinatar end,
                       case when k.posted then l.adresa_ridicare else excluded.adresa_ridicare end,
                       case when k.posted then l.referinta_client else excluded.referinta_client end,
                       case when k.posted then l.suma_ramburs else excluded.suma_ramburs end,
                       case when k.posted then l.data_colectare_ramburs else excluded.data_colectare_ramburs end,
                       case when k.posted then l.numar_colete_livrate else excluded.numar_colete_livrate end,
                       case when k.posted then l.nume_fisier else excluded.nume_fisier end,
                       case when not k.posted then excluded.err_ins_vek
                            else coalesce(sameday_posted_note(l, excluded), l.err_ins_vek) end
                  from (select sameday_has_receipt(l.data_awb, l.awb) as posted) as k)
         where (l.nume_destinatar, l.judet_destinatar, l.oras_destinatar, l.adresa_destinatar, l.adresa_ridicare,
                l.referinta_client, l.suma_ramburs, l.data_colectare_ramburs, l.numar_colete_livrate,
                l.nume_fisier, l.err_ins_vek)
               is distinct from
               (excluded.nume_destinatar, excluded.judet_destinatar, excluded.oras_destinatar,
                excluded.adresa_destinatar, excluded.adresa_ridicare, excluded.referinta_client,
                excluded.suma_ramburs, excluded.data_colectare_ramburs, excluded.numar_colete_livrate,
                excluded.nume_fisier, excluded.err_ins_vek)
           -- A posted collection is written only to give its note.
           and (not sameday_has_receipt(l.data_awb, l.awb) or sameday_posted_note(l, excluded) is not null)
        -- An updated row is a kept one when it carries the note of a posted
        -- collection, which no note of the report's own values begins with.
        returning l.xmax = 0 as inserted,
                  l.xmax <> 0 and coalesce(starts_with(l.err_ins_vek, 'Incasarea are deja chitanta in VEK;'), false)
                      as kept,
                  case when l.awb is null then l.ctid end as fara_awb, l.awb, l.data_awb
    ),
    -- Collections whose date could not be read: one row per AWB all the same.
    -- Without a date there is no receipt to keep. An AWB that the report also
    -- gives with a readable date is left to that row.
    undated as (
        insert into log_sameday_incasari as l
               (data_log, awb, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar,
                adresa_ridicare, referinta_client, suma_ramburs, data_awb, data_colectare_ramburs,
                numar_colete_livrate, nume_fisier, err_ins_vek)
        select localtimestamp, s.awb, s.nume_destinatar, s.judet_destinatar, s.oras_destinatar,
               s.adresa_destinatar, s.adresa_ridicare, s.referinta_client, s.suma_ramburs, s.data_awb,
               s.data_colectare_ramburs, s.numar_colete_livrate, s.nume_fisier, nullif(s.note, '')
          from (select * from src where pquick union all select * from deduped) as s
         where not s.blank and s.data_awb is null and (select count(*) from before_undated) >= 0
           and (s.awb is null or 'AWB ' || s.awb not in (select k.cheie from dated_keys k))
           and (s.awb is not null
                or not exists (select from log_sameday_incasari x
                                where x.data_awb is null and x.awb is null
                                  and (x.nume_destinatar, x.judet_destinatar, x.oras_destinatar, x.adresa_destinatar,
                                         x.adresa_ridicare, x.referinta_client, x.suma_ramburs, x.data_colectare_ramburs,
                                         x.numar_colete_livrate, x.nume_fisier)
                                      is not distinct from
                                      (s.nume_destinatar, s.judet_destinatar, s.oras_destinatar, s.adresa_destinatar,
                                         s.adresa_ridicare, s.referinta_client, s.suma_ramburs, s.data_colectare_ramburs,
                                         s.numar_colete_livrate, s.nume_fisier)))
        on conflict (awb) where data_awb is null do update
           set (data_log, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar,
                adresa_ridicare, referinta_client, suma_ramburs, data_colectare_ramburs,
                numar_colete_livrate, nume_fisier, err_ins_vek)
             = (excluded.data_log, excluded.nume_destinatar, excluded.judet_destinatar, excluded.oras_destinatar,
                excluded.adresa_destinatar, excluded.adresa_ridicare, excluded.referinta_client,
                excluded.suma_ramburs, excluded.data_colectare_ramburs, excluded.numar_colete_livrate,
                excluded.nume_fisier, excluded.err_ins_vek)
         where (l.nume_destinatar, l.judet_destinatar, l.oras_destinatar, l.adresa_destinatar, l.adresa_ridicare,
                l.referinta_client, l.suma_ramburs, l.data_colectare_ramburs, l.numar_colete_livrate,
                l.nume_fisier, l.err_ins_vek)
               is distinct from
               (excluded.nume_destinatar, excluded.judet_destinatar, excluded.oras_destinatar,
                excluded.adresa_destinatar, excluded.adresa_ridicare, excluded.referinta_client,
                excluded.suma_ramburs, excluded.data_colectare_ramburs, excluded.numar_colete_livrate,
                excluded.nume_fisier, excluded.err_ins_vek)
        returning l.xmax = 0 as inserted, false as kept, case when l.awb is null then l.ctid end as fara_awb,
                  l.awb, l.data_awb
    ),
    written as (
        select count(*) filter (where w.inserted)::integer as noi,
               count(*) filter (where not w.inserted and not w.kept)::integer as actualizate,
               count(*) filter (where w.kept)::integer as pastrate_postate,
               array_agg(w.fara_awb) filter (where w.fara_awb is not null) as fara_awb_noi
          from (select * from recorded union all select * from undated) as w
    ),
    -- For the take-back: the keys of the rows inserted with an AWB; the
    -- values before of a row updated (found by its key among those locked
    -- first: 'infinity' stands for no date, which no AWB date is) and of a row
    -- deleted.
    inserted_keys as (
        select array_agg(w.awb) as noi_awb, array_agg(w.data_awb) as noi_data_awb
          from (select * from recorded union all select * from undated) as w
         where w.inserted and w.awb is not null
    ),
    journal as (
        select array_agg(j.e) as jurnal, count(*) filter (where j.missing) as fara_vechi
          from (select row(null, case when w.kept then 'p' else 'a' end, b.data_log, w.awb, b.nume_destinatar,
                           b.judet_destinatar, b.oras_destinatar, b.adresa_destinatar, b.adresa_ridicare,
                           b.referinta_client, b.suma_ramburs, w.data_awb, b.data_colectare_ramburs,
                           b.numar_colete_livrate, b.nume_fisier, b.err_ins_vek, null, null)::log_sameday_preluari_jurnal
                           as e,
                       b.awb is null as missing
                  from (select * from recorded union all select * from undated) as w
                  left join (select * from before_dated union all select * from before_undated) as b
                    on b.awb = w.awb and coalesce(b.data_awb, 'infinity') = coalesce(w.data_awb, 'infinity')
                 where not w.inserted
                union all
                select row(null, 's', d.data_log, d.awb, d.nume_destinatar, d.judet_destinatar, d.oras_destinatar,
                           d.adresa_destinatar, d.adresa_ridicare, d.referinta_client, d.suma_ramburs, d.data_awb,
                           d.data_colectare_ramburs, d.numar_colete_livrate, d.nume_fisier,
                           d.err_ins_vek, null, null)::log_sameday_preluari_jurnal,
                       false
                  from replaced as d) as j
    ),
    report_rows as (
        select count(*) filter (where not s.blank)::integer as randuri,
               count(*) filter (where not s.blank and s.note <> '')::integer as cu_nota,
               coalesce(sum(s.suma_ramburs) filter (where not s.blank), 0) as suma_ramburs,
               count(*) filter (where s.is_last) as ultime, max(s.ord) as max_ord,
               max(s.ord) filter (where s.is_last) as ultim_ord
          from (select * from src where pquick union all select * from deduped) as s
    ),
    -- Whether the quick reading found a collection more than once, by a hash
    -- of AWB and date (two collections of one hash are merely read again).
    repeated as (
        select count(*) as repetate
          from (select from src s
                 where pquick and s.awb is not null
                 group by hashtextextended(s.awb, coalesce(s.data_awb - date '2000-01-01', -1))
                having count(*) > 1) as x
    ),
    -- The kinds of the report's notes: "kind: rows", one a line, the most
    -- frequent first.
    note_kinds as (
        select string_agg(k.tip || ': ' || k.n, E'\n' order by k.n desc, k.ord) as tipuri_nota
          from (select t.ord, t.tip, count(*) as n
                  from (select * from src where pquick union all select * from deduped) as s
                  join sameday_tipuri_nota() as t on ('; ' || s.note) like t.model
                 where not s.blank and s.note <> ''
                 group by t.ord, t.tip) as k
    ),
    -- The noted collections themselves, when asked for.
    noted_rows as (
        select json_agg(json_build_object('obiect', s.ord, 'awb', s.awb, 'data_awb', s.data_awb,
                                          'suma_ramburs', s.suma_ramburs, 'nota', s.note) order by s.ord)
                   as note_randuri
          from (select * from src where pquick union all select * from deduped) as s
         where pnote_randuri and not s.blank and s.note <> ''
    )
    select r.randuri, w.noi, w.actualizate, w.pastrate_postate, r.cu_nota, r.suma_ramburs,
           r.ultime, r.max_ord, r.ultim_ord, x.repetate, w.fara_awb_noi, k.tipuri_nota, i.noi_awb,
           i.noi_data_awb, j.jurnal, j.fara_vechi, n.note_randuri
      from report_rows r, written w, repeated x, note_kinds k, inserted_keys i, journal j, noted_rows n
$$;

-- Rows without an AWB that a take-over has just logged (prows, their ctid)
-- and that another take-over, at the same time, logged too: a row without AWB
-- is logged only when no row of its date has all its values, and that test
-- saw the log as it was when the logging statement began. Here each of the
-- values is locked (a transaction-level advisory lock on their hash, in one
-- order, so that two take-overs never wait for each other in a circle), and
-- with the other take-over committed or waiting, the rows that it logged
-- first are seen and this take-over's own copies go. Returns how many went.
-- Volatile and plpgsql: the delete sees what was committed once the locks
-- are held.
create function sameday_fara_awb_dubluri(prows tid[]) returns integer
language plpgsql volatile
as $$
declare
    gone integer;
begin
    if prows is null then
        return 0;
    end if;
    perform pg_advisory_xact_lock('log_sameday_incasari'::regclass::oid::integer, k.h)
       from (select distinct hashtext(sameday_fara_awb_cheie(l.nume_destinatar, l.judet_destinatar,
                                                              l.oras_destinatar, l.adresa_destinatar,
                                                              l.adresa_ridicare, l.referinta_client, l.suma_ramburs,
                                                              l.numar_colete_livrate, l.nume_fisier)) as h
               from log_sameday_incasari l
              where l.ctid = any(prows)
              order by 1) as k;
    delete from log_sameday_incasari l
     where l.ctid = any(prows)
       and exists (select from log_sameday_incasari x
                    where x.awb is null and x.ctid <> all(prows)
                      and (x.data_awb = l.data_awb or x.data_awb is null and l.data_awb is null)
                      and (x.nume_destinatar, x.judet_destinatar, x.oras_destinatar, x.adresa_destinatar,
                             x.adresa_ridicare, x.referinta_client, x.suma_ramburs, x.data_colectare_ramburs,
                             x.numar_colete_livrate, x.nume_fisier)
                          is not distinct from
                          (l.nume_destinatar, l.judet_destinatar, l.oras_destinatar, l.adresa_destinatar,
                             l.adresa_ridicare, l.referinta_client, l.suma_ramburs, l.data_colectare_ramburs,
                             l.numar_colete_livrate, l.nume_fisier));
    get diagnostics gone = row_count;
    return gone;
end
$$;

-- Records the courier's report: pjsonincasramburs is a JSON array of objects
-- with the members awb, numeDestinatar, judetDestinatar, orasDestinatar,
-- adresaDestinatar, adresaRidicare, referintaClient, sumaRamburs, dataAwb,
-- dataColectareRamburs, numarColeteLivrate, numeFisier, each a string.
--
-- One log row per collection (awb, data_awb):
--   * a new collection is inserted; one already logged is updated with the
--     new values (taking the same report twice leaves one row each, and
--     a row whose values are all the same is not written again);
--   * one that has its receipt keeps its logged values; when the new values
--     differ, err_ins_vek says how. This is decided on the locked row, with
--     the receipts as they are once the lock is held, so a posting running
--     at the same time is never overwritten;
--   * a value it cannot store as it is becomes a note in err_ins_vek (the
--     column is left NULL, an amount that is zero or negative is kept) and
--     the rest of the row is recorded;
--   * a row without a usable AWB (none, or more than 100 characters) is
--     recorded with awb NULL, keyed by its file and place in the report, so
--     two of them are never merged; it is logged again only when no row of
--     its date (or, without one, no row without date) has all its values,
--     which holds for take-overs at the same time too (the values are
--     locked, sameday_fara_awb_dubluri);
--   * a collection whose AWB date cannot be read is recorded with data_awb
--     NULL (one row per AWB) and a note; when a later report gives the same
--     collection with a readable date (the same AWB; without AWB, all the
--     same values but the dates), the undated row is deleted and the dated
--     one takes its place. It has no receipt to keep: a posting needs the
--     date. A report giving one AWB both ways keeps only the dated row; one
--     giving a row without AWB both ways logs both (two rows of the
--     workbook) and replaces neither;
--   * an object whose members are all empty (a blank row of the workbook) is
--     passed over; when one report holds the same collection twice, the later
--     object counts and the note says so.
-- Refused with an error, recording nothing: NULL, a text over 128 MiB, a
-- text that is not a JSON array of objects, an object without one of the
-- twelve members (names are matched exactly). An empty array records nothing.
--
-- Every call that records the report also records the take-over, in the
-- same transaction: one row of log_sameday_preluari with who took it over,
-- the file, its SHA-256 (the session settings wparvolen.utilizator,
-- wparvolen.fisier, wparvolen.sha256, which the program sets before the
-- call; not set or empty: NULL) and the counts below, and beside it in
-- log_sameday_preluari_jurnal what o_sameday_preluare_anulare needs to take
-- it back (the rows it inserted, the values before of those it updated or
-- deleted). Returns one row:
--   randuri              collections of the report (after merging repeated
--                        AWBs, without blank objects);
--   noi, actualizate, neschimbate, pastrate_postate
--                        of those: inserted; updated (not posted); left
--                        alone, their values all the same; already posted,
--                        with other values: kept, with a note. They add up
--                        to randuri;
--   cu_nota              collections whose values drew a note;
--   suma_ramburs         the sum of their amounts (an amount left NULL
--                        counts 0);
--   preluat_anterior_la, preluat_anterior_de
--                        when (in the session's time zone) and by whom the
--                        same file (same SHA-256) was last taken over
--                        before (the latest record by its id); NULL when
--                        never or when no SHA-256 is given;
--   tipuri_nota          the kinds of those notes (sameday_tipuri_nota),
--                        "kind: collections" one a line, the most frequent
--                        first; NULL when no collection drew a note.
--
-- A try (the setting wparvolen.incercare on): the program shows what a
-- take-over would do without recording it. It sets the setting local to a
-- transaction that it rolls back after the call. The call does all a
-- take-over does and returns the same row, but writes no record (so the
-- record's identity draws no number that the rollback would not give back)
-- and leaves in the transaction's setting wparvolen.incercare_note the
-- collections that drew a note, as a JSON array (sameday_log_report's
-- note_randuri; [] when none). Without the setting nothing of this happens.
create function o_sameday_log_ins(pjsonincasramburs text)
returns table (randuri integer, noi integer, actualizate integer, neschimbate integer,
               pastrate_postate integer, cu_nota integer, suma_ramburs numeric,
               preluat_anterior_la timestamp, preluat_anterior_de text, tipuri_nota text)
language plpgsql volatile security definer
set search_path = pg_catalog, public, pg_temp
set work_mem = '256MB'
as $$
#variable_conflict use_column
declare
    max_bytes constant bigint := 134217728;
    report json;
    kind text;
    had_nul boolean := false;
    quick boolean;
    r record;
    v_utilizator text := nullif(current_setting('wparvolen.utilizator', true), '');
    v_fisier text := nullif(current_setting('wparvolen.fisier', true), '');
    v_sha256 text := lower(nullif(current_setting('wparvolen.sha256', true), ''));
    v_id bigint;
    attempts integer := 0;
    -- A try: what is recorded only by a take-over is left out under this one
    -- condition.
    v_incercare constant boolean := coalesce(nullif(current_setting('wparvolen.incercare', true), '')::boolean,
                                             false);
begin
    if v_sha256 !~ '^[0-9a-f]{64}$' then
        raise exception 'Setarea wparvolen.sha256 trebuie sa fie amprenta SHA-256 a fisierului (64 de cifre hexazecimale), nu %',
            sameday_quote(current_setting('wparvolen.sha256'))
            using errcode = 'invalid_parameter_value';
    end if;
    if pjsonincasramburs is null then
        raise exception 'Lista incasarilor lipseste (parametrul pjsonincasramburs este NULL)'
            using errcode = 'null_value_not_allowed';
    end if;
    if octet_length(pjsonincasramburs) > max_bytes then
        raise exception 'Lista incasarilor are % octeti, mai mult decat % cat primeste baza de date intr-un apel; impartiti raportul in mai multe fisiere',
            octet_length(pjsonincasramburs), max_bytes
            using errcode = 'program_limit_exceeded';
    end if;
    -- \u0000 cannot be held by a text: it becomes U+FFFD and a note. (An
    -- escaped backslash before "u0000" is no such escape.)
    if strpos(pjsonincasramburs, '\u0000') > 0 then
        had_nul := true;
        pjsonincasramburs := regexp_replace(pjsonincasramburs, '(?<!\\)((?:\\\\)*)\\u0000', '\1\\uFFFD', 'g');
    end if;
    -- Quickly when the report begins as the program writes it; when that
    -- does not hold (sameday_log_report), or the attempt meets a collection
    -- given twice or a deadlock (it takes its rows in the report's order, the
    -- general way in the order of the key), it is undone whole and the report
    -- is read the general way.
    quick := starts_with(pjsonincasramburs, '[{"awb":"');
    loop
        if not quick then
            begin
                report := pjsonincasramburs::json;
            exception when others then
                raise exception 'Lista incasarilor nu este un text JSON valid: %', sqlerrm
                    using errcode = 'invalid_text_representation';
            end;
            kind := json_typeof(report);
            if kind <> 'array' then
                raise exception 'Lista incasarilor trebuie sa fie un sir JSON de obiecte, nu %', kind
                    using errcode = 'invalid_parameter_value';
            end if;
        end if;
        begin
            -- (An expression, not a query: the text is passed on, not copied.)
            r := sameday_log_report(pjsonincasramburs, report, quick, had_nul, v_incercare);
            if quick and not (r.ultime = 1 and r.ultim_ord = r.max_ord and r.repetate = 0) then
                raise exception 'not quick' using errcode = 'WPV01';
            end if;
            if r.fara_vechi > 0 then
                raise exception 'values before unknown' using errcode = 'WPV02';
            end if;
            exit;
        exception when sqlstate 'WPV02' then
            -- Another take-over logged some of the collections after the
            -- statement began: run it again, which then sees them.
            attempts := attempts + 1;
            if attempts > 5 then
                raise exception 'Incasarile din fisier sunt preluate acum si de alt utilizator; incercati din nou peste cateva momente'
                    using errcode = 'serialization_failure';
            end if;
        when sqlstate 'WPV01' or data_exception or cardinality_violation or deadlock_detected then
            if not quick then
                raise;
            end if;
            raise debug 'o_sameday_log_ins: raportul se citeste din nou, ca sir JSON intreg (%)', sqlerrm;
            quick := false;
        end;
    end loop;
    -- The rows of the report that neither insert wrote were left alone.
    randuri := r.randuri;
    noi := r.noi - sameday_fara_awb_dubluri(r.fara_awb_noi);
    actualizate := r.actualizate;
    pastrate_postate := r.pastrate_postate;
    neschimbate := randuri - noi - actualizate - pastrate_postate;
    cu_nota := r.cu_nota;
    suma_ramburs := r.suma_ramburs;
    tipuri_nota := r.tipuri_nota;

    -- The record: the server's clock in UTC, whatever the session's time
    -- zone; "before" is the record of the same file written last (the
    -- identity's sequence), shown in the caller's time zone.
    select (p.data_preluare at time zone 'UTC')::timestamp, p.utilizator
      into preluat_anterior_la, preluat_anterior_de
      from log_sameday_preluari p
     where p.sha256 = v_sha256
     order by p.id desc
     limit 1;
    if v_incercare then
        -- A try records nothing (the record's identity draws no number) and
        -- keeps no journal; it leaves its noted rows for the caller to read
        -- before the rollback.
        perform set_config('wparvolen.incercare_note', coalesce(r.note_randuri::text, '[]'), true);
        return next;
        return;
    end if;
    insert into log_sameday_preluari (data_preluare, utilizator, nume_fisier, sha256, randuri, noi, actualizate,
                                      neschimbate, pastrate_postate, cu_nota, suma_ramburs, cu_jurnal)
    values (clock_timestamp() at time zone 'UTC', v_utilizator, v_fisier, v_sha256, randuri, noi, actualizate,
            neschimbate, pastrate_postate, cu_nota, suma_ramburs, true)
    returning id into v_id;
    -- What taking it back needs, beside the record: the keys of the rows it
    -- inserted with an AWB in one row, the statement's journal, and the rows
    -- without AWB it inserted that are still there (not the copies
    -- sameday_fara_awb_dubluri deleted).
    insert into log_sameday_preluari_jurnal (id_preluare, fel, data_log, awb, nume_destinatar, judet_destinatar,
                                             oras_destinatar, adresa_destinatar, adresa_ridicare, referinta_client,
                                             suma_ramburs, data_awb, data_colectare_ramburs, numar_colete_livrate,
                                             nume_fisier, err_ins_vek, awb_noi, data_awb_noi)
    select v_id, 'c', null, null, null, null, null, null, null, null, null, null, null, null, null, null,
           r.noi_awb, r.noi_data_awb
     where r.noi_awb is not null
    union all
    select v_id, j.fel, j.data_log, j.awb, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar,
           j.adresa_destinatar, j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_awb,
           j.data_colectare_ramburs, j.numar_colete_livrate, j.nume_fisier, j.err_ins_vek, null, null
      from unnest(r.jurnal) as j
    union all
    select v_id, 'n', l.data_log, l.awb, l.nume_destinatar, l.judet_destinatar, l.oras_destinatar,
           l.adresa_destinatar, l.adresa_ridicare, l.referinta_client, l.suma_ramburs, l.data_awb,
           l.data_colectare_ramburs, l.numar_colete_livrate, l.nume_fisier, l.err_ins_vek, null, null
      from log_sameday_incasari l
     where l.ctid = any(r.fara_awb_noi);
    return next;
end
$$;

-- The collections with an AWB that the take-overs pde to pla (their ids)
-- wrote, from their journal: id_preluare, what each did (fel; the keys of
-- inserted rows as 'n') and its key.
create function sameday_jurnal_chei(pde bigint, pla bigint)
returns table (id_preluare bigint, fel char(1), awb text, data_awb date)
language sql stable
as $$
select j.id_preluare, j.fel, j.awb, j.data_awb
  from log_sameday_preluari_jurnal j
 where j.id_preluare between pde and pla and j.awb is not null
union all
select j.id_preluare, 'n', k.awb, k.data_awb
  from log_sameday_preluari_jurnal j, unnest(j.awb_noi, j.data_awb_noi) as k(awb, data_awb)
 where j.id_preluare between pde and pla and j.fel = 'c'
$$;

-- AWBs as a refusal names them: in their order, at most 20, then how many
-- more; a row without AWB as "fara AWB".
create function sameday_lista_awb(pawbs text[]) returns text
language sql immutable parallel safe
return (select pg_catalog.string_agg(a, ', ' order by o)
          from unnest(pawbs[1:20]) with ordinality as u(a, o))
       || case when pg_catalog.cardinality(pawbs) > 20
               then pg_catalog.format(' si inca %s', pg_catalog.cardinality(pawbs) - 20) else '' end;

-- Takes back the take-over pid (a row of log_sameday_preluari), as the user
-- pemitent: deletes the log rows it inserted, gives the rows it updated (or
-- only noted) their values before it, logs again the undated rows it
-- replaced, and marks the record: data_anulare (the server's clock in UTC)
-- and utilizator_anulare. All or nothing; refused when
--   the record does not exist, or was taken back already;
--   it was made by a release that kept no journal (cu_jurnal false);
--   a later take-over, not taken back, wrote one of its collections;
--   a collection it inserted or updated has its receipt now.
-- The refusals name the AWBs. Locks, in the order the take-over takes them:
-- the record; the dated rows in the order of data_awb and awb (the posting
-- locks one of them), then the undated ones by awb, then the rows without
-- AWB; then the advisory locks of sameday_fara_awb_dubluri on the values of
-- the rows without AWB. The checks run after the locks, each statement
-- seeing what was committed meanwhile: a posting or a take-over that held a
-- row first is seen whole, one that comes second waits and finds the rows
-- taken back. Returns how many log rows went and how many got their values
-- before again (updated back or logged again).
create function o_sameday_preluare_anulare(pid bigint, pemitent text)
returns table (sterse integer, restaurate integer)
language plpgsql volatile security definer
set search_path = pg_catalog, public, pg_temp
as $$
#variable_conflict use_column
declare
    p record;
    v_awbs text[];
    v_id bigint;
    n integer;
begin
    if coalesce(pemitent, '') = '' then
        raise exception 'Preluarea nu poate fi anulata fara numele utilizatorului'
            using errcode = 'null_value_not_allowed';
    end if;
    select x.id, x.data_preluare, x.nume_fisier, x.cu_jurnal, x.data_anulare, x.utilizator_anulare
      into p
      from log_sameday_preluari x
     where x.id = pid
       for update;
    if not found then
        raise exception 'Preluarea nr. % nu exista', coalesce(pid::text, '')
            using errcode = 'no_data_found';
    end if;
    if p.data_anulare is not null then
        raise exception 'Preluarea fisierului "%" din % a fost anulata deja, de % la %',
            coalesce(p.nume_fisier, ''), to_char(p.data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS'),
            coalesce(p.utilizator_anulare, ''), to_char(p.data_anulare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS')
            using errcode = 'object_not_in_prerequisite_state';
    end if;
    if not p.cu_jurnal then
        raise exception 'Preluarea fisierului "%" din % a fost facuta de o versiune mai veche a programului, care nu pastra ce trebuie pentru anulare; nu poate fi anulata',
            coalesce(p.nume_fisier, ''), to_char(p.data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS')
            using errcode = 'object_not_in_prerequisite_state';
    end if;

    perform from log_sameday_incasari l
     where l.data_awb is not null and l.awb is not null
       and (l.data_awb, l.awb) in (select j.data_awb, j.awb from sameday_jurnal_chei(pid, pid) j
                                    where j.data_awb is not null)
     order by l.data_awb, l.awb
       for update of l;
    perform from log_sameday_incasari l
     where l.data_awb is null and l.awb is not null
       and l.awb in (select j.awb from sameday_jurnal_chei(pid, pid) j where j.data_awb is null)
     order by l.awb
       for update of l;
    perform from log_sameday_incasari l
     where l.awb is null
       and exists (select from log_sameday_preluari_jurnal j
                    where j.id_preluare = pid and j.awb is null and j.fel = 'n'
                      and (j.data_awb, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar, j.adresa_destinatar,
                           j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_colectare_ramburs,
                           j.numar_colete_livrate, j.nume_fisier)
                          is not distinct from
                          (l.data_awb, l.nume_destinatar, l.judet_destinatar, l.oras_destinatar, l.adresa_destinatar,
                           l.adresa_ridicare, l.referinta_client, l.suma_ramburs, l.data_colectare_ramburs,
                           l.numar_colete_livrate, l.nume_fisier))
       for update of l;
    perform pg_advisory_xact_lock('log_sameday_incasari'::regclass::oid::integer, k.h)
       from (select distinct hashtext(sameday_fara_awb_cheie(j.nume_destinatar, j.judet_destinatar,
                                                              j.oras_destinatar, j.adresa_destinatar,
                                                              j.adresa_ridicare, j.referinta_client, j.suma_ramburs,
                                                              j.numar_colete_livrate, j.nume_fisier)) as h
               from log_sameday_preluari_jurnal j
              where j.id_preluare = pid and j.awb is null and j.fel <> 'c'
              order by 1) as k;

    -- A later take-over (the record written after this one), not taken
    -- back, that wrote one of the same rows.
    -- ('infinity' stands for no date, which no AWB date is.)
    select array_agg(distinct x.awb), min(x.id_preluare)
      into v_awbs, v_id
      from (select j.awb, k.id_preluare
              from sameday_jurnal_chei(pid, pid) j
              join sameday_jurnal_chei(pid + 1, 9223372036854775807) k
                on k.awb = j.awb and coalesce(k.data_awb, 'infinity') = coalesce(j.data_awb, 'infinity')
            union all
            select 'fara AWB', k.id_preluare
              from log_sameday_preluari_jurnal j
              join log_sameday_preluari_jurnal k
                on k.awb is null and k.fel <> 'c'
               and (k.data_awb, k.nume_destinatar, k.judet_destinatar, k.oras_destinatar, k.adresa_destinatar,
                    k.adresa_ridicare, k.referinta_client, k.suma_ramburs, k.data_colectare_ramburs,
                    k.numar_colete_livrate, k.nume_fisier)
                   is not distinct from
                   (j.data_awb, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar, j.adresa_destinatar,
                    j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_colectare_ramburs,
                    j.numar_colete_livrate, j.nume_fisier)
             where j.id_preluare = pid and j.awb is null and j.fel <> 'c' and k.id_preluare > pid) as x
      join log_sameday_preluari q on q.id = x.id_preluare and q.data_anulare is null;
    if v_awbs is not null then
        select x.nume_fisier, x.data_preluare into p from log_sameday_preluari x where x.id = v_id;
        raise exception 'Preluarea nu poate fi anulata: incasarile AWB % au fost schimbate dupa ea de preluarea fisierului "%" din %; anulati intai preluarea aceea',
            sameday_lista_awb(v_awbs), coalesce(p.nume_fisier, ''),
            to_char(p.data_preluare at time zone 'UTC', 'DD.MM.YYYY HH24:MI:SS')
            using errcode = 'object_not_in_prerequisite_state';
    end if;
    -- A collection it inserted or updated that has its receipt now (one
    -- that had it then was only noted).
    select array_agg(distinct j.awb)
      into v_awbs
      from sameday_jurnal_chei(pid, pid) j
     where j.fel in ('n', 'a') and j.data_awb is not null
       and exists (select from doc d
                    where d.data_doc = j.data_awb and d.tip_doc = 'Ch_INC' and d.nr_doc = right(j.awb, 15));
    if v_awbs is not null then
        raise exception 'Preluarea nu poate fi anulata: incasarile AWB % au chitanta in VEK facuta dupa preluare',
            sameday_lista_awb(v_awbs)
            using errcode = 'object_not_in_prerequisite_state';
    end if;

    delete from log_sameday_incasari l
     using sameday_jurnal_chei(pid, pid) j
     where j.fel = 'n' and l.awb = j.awb
       and coalesce(l.data_awb, 'infinity') = coalesce(j.data_awb, 'infinity');
    get diagnostics n = row_count;
    sterse := n;
    delete from log_sameday_incasari l
     using log_sameday_preluari_jurnal j
     where j.id_preluare = pid and j.fel = 'n' and j.awb is null and l.awb is null
       and (j.data_awb, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar, j.adresa_destinatar,
            j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_colectare_ramburs,
            j.numar_colete_livrate, j.nume_fisier)
           is not distinct from
           (l.data_awb, l.nume_destinatar, l.judet_destinatar, l.oras_destinatar, l.adresa_destinatar,
            l.adresa_ridicare, l.referinta_client, l.suma_ramburs, l.data_colectare_ramburs,
            l.numar_colete_livrate, l.nume_fisier);
    get diagnostics n = row_count;
    sterse := sterse + n;
    update log_sameday_incasari l
       set (data_log, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar, adresa_ridicare,
            referinta_client, suma_ramburs, data_colectare_ramburs, numar_colete_livrate, nume_fisier, err_ins_vek)
         = (j.data_log, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar, j.adresa_destinatar,
            j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_colectare_ramburs, j.numar_colete_livrate,
            j.nume_fisier, j.err_ins_vek)
      from log_sameday_preluari_jurnal j
     where j.id_preluare = pid and j.fel in ('a', 'p') and l.awb = j.awb
       and coalesce(l.data_awb, 'infinity') = coalesce(j.data_awb, 'infinity');
    get diagnostics n = row_count;
    restaurate := n;
    begin
        insert into log_sameday_incasari (data_log, awb, nume_destinatar, judet_destinatar, oras_destinatar,
                                          adresa_destinatar, adresa_ridicare, referinta_client, suma_ramburs,
                                          data_awb, data_colectare_ramburs, numar_colete_livrate, nume_fisier,
                                          err_ins_vek)
        select j.data_log, j.awb, j.nume_destinatar, j.judet_destinatar, j.oras_destinatar, j.adresa_destinatar,
               j.adresa_ridicare, j.referinta_client, j.suma_ramburs, j.data_awb, j.data_colectare_ramburs,
               j.numar_colete_livrate, j.nume_fisier, j.err_ins_vek
          from log_sameday_preluari_jurnal j
         where j.id_preluare = pid and j.fel = 's';
        get diagnostics n = row_count;
        restaurate := restaurate + n;
    exception when unique_violation then
        -- Logged again meanwhile by a take-over that had not committed when
        -- the check above ran.
        raise exception 'Preluarea nu poate fi anulata: o incasare fara data AWB pe care o inlocuise a fost preluata din nou intre timp; incercati din nou'
            using errcode = 'object_not_in_prerequisite_state';
    end;

    update log_sameday_preluari x
       set data_anulare = clock_timestamp() at time zone 'UTC', utilizator_anulare = pemitent
     where x.id = pid;
    return next;
end
$$;

-- Makes the VEK receipt of one logged collection, as the user pemitent:
--   doc (pdataawb, 'Ch_INC', last 15 characters of pawb), the collection's
--   amount in RON rounded to 2 decimals (the cash received, whatever it
--   pays), partner of the invoice the collection pays;
--   when referinta_client names a client invoice ('Fact_CL' numbered so; the
--   latest one if several) in RON, doc_fin allocates the receipt to it today,
--   at most what the invoice still owes (its val_mon less every allocation it
--   has); nothing when it owes nothing. What is not allocated stays on the
--   receipt. The invoice's row is locked first, so two postings that pay
--   one invoice queue up and the second sees what the first allocated.
-- All or nothing. Errors: pemitent is not a user, or may not run wParvolen
-- (aplicatie_mob_emitent, as at login); the collection is not in the log; its
-- receipt exists; it has no amount, one too large, or one not above 0.
-- Returns the receipt's key.
create function o_generare_incasare_awb_sameday(pemitent text, pawb text, pdataawb date)
returns table (data_ch date, tip_ch varchar(7), nr_ch varchar(15))
language plpgsql volatile security definer
set search_path = pg_catalog, public, pg_temp
as $$
#variable_conflict use_column
declare
    v_nr varchar(15);
    v_suma numeric;
    v_ref text;
    v_alocat numeric;
    f_data date;
    f_tip varchar(7);
    f_nr varchar(15);
    f_partener varchar(100);
    f_val numeric;
    f_moneda varchar(3);
begin
    if pemitent is null or not exists (select from emitent e where e.emitent = pemitent) then
        raise exception 'Utilizatorul "%" nu este definit in VEK', coalesce(pemitent, '')
            using errcode = 'invalid_authorization_specification';
    end if;
    -- The user must be granted the application, as the login requires; the
    -- name is what the workstation says (see db/README.md).
    if not exists (select from aplicatie_mob a
                     join aplicatie_mob_emitent ae on lower(ae.aplicatie_mob) = lower(a.aplicatie_mob)
                    where lower(a.aplicatie_mob) = 'wparvolen' and a.activ and ae.emitent = pemitent) then
        raise exception 'Aplicatia wParvolen nu este disponibila pentru user-ul %; incasarea nu a fost importata',
            pemitent
            using errcode = 'insufficient_privilege';
    end if;
    if coalesce(pawb, '') = '' or pdataawb is null then
        raise exception 'Incasarea nu poate fi importata: AWB-ul si data AWB sunt obligatorii'
            using errcode = 'null_value_not_allowed';
    end if;
    -- The log row is locked, so that two postings of one collection queue up
    -- and the second sees the first one's receipt.
    select l.suma_ramburs, l.referinta_client into v_suma, v_ref
      from log_sameday_incasari l
     where l.awb = pawb and l.data_awb = pdataawb
       for update;
    if not found then
        raise exception 'Incasarea AWB % din % nu exista in log', pawb, to_char(pdataawb, 'DD.MM.YYYY')
            using errcode = 'no_data_found';
    end if;
    v_nr := right(pawb, 15);
    if exists (select from doc d where d.data_doc = pdataawb and d.tip_doc = 'Ch_INC' and d.nr_doc = v_nr) then
        raise exception 'Incasarea AWB % din % este deja importata: chitanta Ch_INC nr. %',
            pawb, to_char(pdataawb, 'DD.MM.YYYY'), v_nr
            using errcode = 'unique_violation';
    end if;
    if v_suma is null then
        raise exception 'Incasarea AWB % din % nu are suma ramburs', pawb, to_char(pdataawb, 'DD.MM.YYYY')
            using errcode = 'null_value_not_allowed';
    end if;
    if abs(v_suma) >= 10000000000000 then
        raise exception 'Suma ramburs % a incasarii AWB % este prea mare', v_suma, pawb
            using errcode = 'numeric_value_out_of_range';
    end if;
    -- A receipt records cash received: an amount of 0 or below is none.
    if round(v_suma, 2) <= 0 then
        raise exception 'Incasarea AWB % din % are suma ramburs %: o chitanta se face doar pentru o suma incasata, mai mare decat 0',
            pawb, to_char(pdataawb, 'DD.MM.YYYY'), v_suma
            using errcode = 'check_violation';
    end if;
    v_suma := round(v_suma, 2);

    select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.val_mon, d.moneda
      into f_data, f_tip, f_nr, f_partener, f_val, f_moneda
      from doc d
     where d.tip_doc = 'Fact_CL' and d.nr_doc = btrim(v_ref)
     order by d.data_doc desc
     limit 1
       for update;

    insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener, emitent, obs)
    values (pdataawb, 'Ch_INC', v_nr, v_suma, 'RON', f_partener, pemitent,
            'Incasare ramburs Sameday AWB ' || pawb);
    -- What the invoice still owes, read once its lock is held (a statement of
    -- its own: it sees what a posting that held the lock before committed).
    if f_nr is not null and f_moneda = 'RON' then
        select least(v_suma, f_val - coalesce(sum(a.suma), 0)) into v_alocat
          from doc_fin a
         where a.data_doc_com = f_data and a.tip_doc_com = f_tip and a.nr_doc_com = f_nr;
        if v_alocat > 0 then
            insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com,
                                 data_repartizare, suma)
            values (pdataawb, 'Ch_INC', v_nr, f_data, f_tip, f_nr, current_date, v_alocat);
        end if;
    end if;
    return query select pdataawb, 'Ch_INC'::varchar(7), v_nr;
end
$$;

-- The Sameday receipts as the log view reads them beside its own match:
-- whose AWB a receipt is (the posting writes it in obs) and how much of it is
-- allocated. Owned by vek_owner, so vek reads these and no other column of
-- doc or doc_fin (privileges.sql).
create or replace view log_sameday_chitante as
select d.data_doc, d.nr_doc,
       case when starts_with(d.obs, 'Incasare ramburs Sameday AWB ')
            then substr(d.obs, length('Incasare ramburs Sameday AWB ') + 1) end as awb,
       (select sum(a.suma) from doc_fin a
         where a.data_doc_fin = d.data_doc and a.tip_doc_fin = d.tip_doc and a.nr_doc_fin = d.nr_doc) as alocat
  from doc d
 where d.tip_doc = 'Ch_INC';
