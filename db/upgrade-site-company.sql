-- The plan of a company database's upgrade (db/upgrade-site runs it inside
-- its transaction, then the plan). psql variables: log_keys_sql (the log's
-- keys as schema.sql writes them), objects (inserts of schema.sql's
-- statements making the tool's other tables, sequences and indexes into
-- pg_temp.new_objects), functions (inserts of functions.sql's statements into
-- pg_temp.new_functions); pg_temp.upgrade_retired lists the functions earlier
-- releases made and this one no longer does.
-- The tool's functions are recognised by their exact names and signatures
-- and their owner, vek_owner; nothing else of the database is touched.

-- The log's key: rows without AWB never conflict, a collection without date
-- has its own unique index. Rebuilding them holds the log table.
select not exists (select from pg_constraint
                    where conrelid = 'public.log_sameday_incasari'::regclass
                      and conname = 'log_sameday_incasari_awb'
                      and pg_get_constraintdef(oid) = 'UNIQUE (data_awb, awb)')
       or to_regclass('public.log_sameday_incasari_fara_data') is null as old_log_keys \gset
\if :old_log_keys
insert into upgrade_plan (what, sql) values
  ('cheile tabelei log_sameday_incasari, ca in schema.sql: indexurile ei unice se construiesc din nou, '
   'cu tabela blocata intre timp', 'lock table log_sameday_incasari in access exclusive mode'),
  (null, 'alter table log_sameday_incasari drop constraint if exists log_sameday_incasari_awb'),
  (null, 'drop index if exists log_sameday_incasari_awb'),
  (null, 'drop index if exists log_sameday_incasari_fara_data');
insert into upgrade_plan (sql, costly)
select s, true from unnest(string_to_array(:'log_keys_sql', E';\n')) s where btrim(s, E' \n;') <> '';
\endif

-- The tool's other tables, sequences and indexes, made when missing.
create temp table new_objects (n integer primary key, stmt text not null) on commit drop;
\i :objects
insert into upgrade_plan (what, sql)
select format('se creeaza %s %s, ca in schema.sql',
              case lower(m[1]) when 'table' then 'tabela' when 'sequence' then 'secventa' else 'indexul' end, m[3]),
       o.stmt
  from new_objects o, regexp_match(o.stmt, '^\s*create\s+(table|sequence|(?:unique\s+)?index)\s+(if\s+not\s+exists\s+)?([a-z_0-9]+)', 'i') m
 where to_regclass('public.' || m[3]) is null
   and o.stmt !~* '^\s*create\s+(unique\s+)?index\s+\w+\s+on\s+log_sameday_incasari[\s(]'
 order by o.n;

-- The functions of functions.sql, made first in a schema of their own to
-- learn their signatures and definitions (dropped before the end).
create temp table new_functions (n integer primary key, stmt text not null, fn oid) on commit drop;
\i :functions
create schema wpv_upgrade_scratch;
set local search_path = wpv_upgrade_scratch, public;
set local check_function_bodies = off;
do $$
declare
    r record;
begin
    for r in select n, stmt from pg_temp.new_functions order by n loop
        execute r.stmt;
        update pg_temp.new_functions
           set fn = (select p.oid from pg_proc p
                      where p.pronamespace = 'wpv_upgrade_scratch'::regnamespace
                        and p.oid not in (select f.fn from pg_temp.new_functions f where f.fn is not null))
         where n = r.n;
    end loop;
end
$$;
-- Names written out in full, so that the two schemas compare.
set local search_path = '';
create temp table upgrade_new_fn on commit drop as
select f.n, f.stmt, p.proname::text as name, p.proargtypes, p.prokind,
       replace(p.oid::regprocedure::text, 'wpv_upgrade_scratch.', 'public.') as sig,
       replace(pg_get_function_arguments(p.oid), 'wpv_upgrade_scratch.', 'public.') as args,
       replace(pg_get_function_result(p.oid), 'wpv_upgrade_scratch.', 'public.') as result,
       replace(pg_get_functiondef(p.oid), 'wpv_upgrade_scratch.', 'public.') as def
  from pg_temp.new_functions f join pg_proc p on p.oid = f.fn;
drop schema wpv_upgrade_scratch cascade;

-- A function of the database (not vek_owner's) with the name and signature
-- of one of the tool's: the site's own, never replaced.
do $$
declare
    c text;
begin
    select string_agg(format('%s (proprietar %s)', p.oid::regprocedure, p.proowner::regrole), ', ') into c
      from pg_proc p join pg_temp.upgrade_new_fn n on n.name = p.proname and n.proargtypes = p.proargtypes
     where p.pronamespace = 'public'::regnamespace and p.proowner <> 'vek_owner'::regrole;
    if c is not null then
        raise exception 'Functiile % au numele si semnatura unor functii wParvolen, dar nu sunt ale lui vek_owner: nu se inlocuiesc. Redenumiti-le, sau dati-le lui vek_owner daca sunt ale wParvolen', c;
    end if;
end
$$;

-- The tool's functions there now: vek_owner's, with the name of one of
-- functions.sql or the signature of a retired one. target: the new function
-- each becomes (same signature; or the one of that name, whose signature
-- changed); in_place: replaced keeping rights and comment; remade: dropped
-- and made again, rights and comment carried over.
create temp table upgrade_old_fn on commit drop as
select p.oid, p.oid::regprocedure::text as sig, p.proname::text as name, p.proargtypes, p.prokind,
       pg_get_function_arguments(p.oid) as args, pg_get_function_result(p.oid) as result,
       case when p.prokind in ('f', 'p') then pg_get_functiondef(p.oid) end as def,
       coalesce(p.proacl, acldefault('f', p.proowner)) as acl, obj_description(p.oid, 'pg_proc') as comment,
       null::integer as target, false as in_place, false as same
  from pg_proc p
 where p.pronamespace = 'public'::regnamespace and p.proowner = 'vek_owner'::regrole
   and (p.proname in (select name from pg_temp.upgrade_new_fn)
        or p.oid in (select to_regprocedure('public.' || sig) from pg_temp.upgrade_retired));
update pg_temp.upgrade_old_fn o
   set target = n.n, in_place = o.args = n.args and o.result = n.result and o.prokind = n.prokind,
       same = o.def = n.def
  from pg_temp.upgrade_new_fn n
 where n.name = o.name and n.proargtypes = o.proargtypes;
update pg_temp.upgrade_old_fn o
   set target = n.n
  from pg_temp.upgrade_new_fn n
 where o.target is null and n.name = o.name
   and (select count(*) from pg_temp.upgrade_new_fn x where x.name = o.name) = 1
   and not exists (select from pg_temp.upgrade_old_fn x where x.target = n.n);
-- A function replaced in place that depends on one made again is made again.
do $$
begin
    loop
        update pg_temp.upgrade_old_fn o set in_place = false, same = false
         where o.in_place
           and exists (select from pg_depend d join pg_temp.upgrade_old_fn x on x.oid = d.refobjid and not x.in_place
                        where d.classid = 'pg_proc'::regclass and d.objid = o.oid
                          and d.refclassid = 'pg_proc'::regclass);
        exit when not found;
    end loop;
end
$$;

insert into upgrade_plan (what)
select case when o.target is null
            then format('se sterge functia %s, pe care aceasta versiune nu o mai are', o.sig)
            when o.sig <> n.sig
            then format('functia %s devine %s; drepturile date pe ea si comentariul ei trec pe cea noua', o.sig, n.sig)
            when o.result <> n.result
            then format('se face din nou functia %s (rezultatul ei devine %s); drepturile date pe ea si '
                        'comentariul ei raman', o.sig, n.result)
            else format('se face din nou functia %s (ii depinde corpul de una facuta din nou); drepturile date pe '
                        'ea si comentariul ei raman', o.sig) end
  from pg_temp.upgrade_old_fn o left join pg_temp.upgrade_new_fn n on n.n = o.target
 where not o.in_place
 order by o.sig;
insert into upgrade_plan (sql)
select $plan$do $c$
declare
    d text;
begin
    -- (A view depends through its rule: the view is named.)
    select string_agg(distinct format('%s (foloseste %s)',
                                      coalesce((select pg_describe_object('pg_class'::regclass, r.ev_class, 0)
                                                  from pg_rewrite r
                                                 where dep.classid = 'pg_rewrite'::regclass and r.oid = dep.objid),
                                               pg_describe_object(dep.classid, dep.objid, dep.objsubid)),
                                      o.sig), ', ') into d
      from pg_depend dep join pg_temp.upgrade_old_fn o on o.oid = dep.refobjid and not o.in_place
     where dep.refclassid = 'pg_proc'::regclass and dep.deptype in ('n', 'a')
       and not (dep.classid = 'pg_proc'::regclass
                and dep.objid in (select x.oid from pg_temp.upgrade_old_fn x where not x.in_place));
    if d is not null then
        raise exception 'Functii wParvolen trebuie sterse sau facute din nou, dar de ele depind obiecte ale bazei de date: %. Stergeti-le inainte de actualizare si faceti-le din nou dupa', d;
    end if;
end
$c$
$plan$
 where exists (select from pg_temp.upgrade_old_fn where not in_place);
insert into upgrade_plan (sql)
select 'drop function ' || string_agg(sig, ', ' order by sig) from pg_temp.upgrade_old_fn where not in_place
having count(*) > 0;

-- functions.sql in its order: replaced in place, made, made again.
insert into upgrade_plan (what, sql)
select case when o.oid is null then format('se creeaza functia %s', n.sig)
            when o.in_place then format('se inlocuieste functia %s (aceeasi semnatura: drepturile date pe ea si '
                                        'comentariul ei raman)', n.sig) end,
       case when o.in_place then regexp_replace(n.stmt, '^(\s*)create\s+function', '\1create or replace function', 'i')
            else n.stmt end
  from pg_temp.upgrade_new_fn n left join pg_temp.upgrade_old_fn o on o.target = n.n
 where not coalesce(o.same and o.in_place, false)
 order by n.n;
-- What is made (again) belongs to vek_owner, is closed to PUBLIC, and gets
-- the rights and comment of the function it replaces.
insert into upgrade_plan (sql)
select s
  from pg_temp.upgrade_new_fn n left join pg_temp.upgrade_old_fn o on o.target = n.n,
       lateral (select format('alter function %s owner to vek_owner', n.sig) as s, 1 as k
                union all
                select format('revoke all on function %s from public', n.sig), 2
                union all
                select format('grant execute on function %s to %s%s', n.sig,
                              case when a.grantee = 0 then 'public' else a.grantee::regrole::text end,
                              case when a.is_grantable then ' with grant option' else '' end), 3
                  from aclexplode(o.acl) a
                 where a.grantee <> a.grantor and a.privilege_type = 'EXECUTE'
                union all
                select format('comment on function %s is %L', n.sig, o.comment), 4
                 where o.comment is not null) x
 where not coalesce(o.in_place, false)
 order by n.n, x.k;
set local search_path = public;
