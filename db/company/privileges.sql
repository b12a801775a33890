-- Who may do what in a company database. The account vek can run the
-- program's statements and nothing more:
--   select * from emitent / aplicatie_mob / aplicatie_mob_emitent / eu
--   the log view over log_sameday_incasari, doc and doc_fin (only the columns
--   it reads of the last two)
--   select ... from log_sameday_preluari (the record of the take-overs)
--   the log view's log_sameday_chitante (whose AWB each Sameday receipt is
--   and how much of it is allocated; no other column of doc or doc_fin)
--   select * from o_sameday_log_ins(...) / o_generare_incasare_awb_sameday(...) /
--   o_sameday_preluare_anulare(...)
-- It writes nothing directly: the three functions write, with the rights of
-- vek_owner, which has just what they need.
-- Database-level rights (CONNECT for vek only) are not copied with a
-- template: load.sh and the test support grant them on every company database.

\set ON_ERROR_STOP on

revoke all on schema public from public;
grant usage on schema public to vek, vek_owner;

grant select on emitent, aplicatie_mob, aplicatie_mob_emitent, eu, log_sameday_incasari,
                log_sameday_preluari to vek;
grant select (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) on doc to vek;
grant select (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com,
              data_repartizare) on doc_fin to vek;

grant select on emitent, aplicatie_mob, aplicatie_mob_emitent to vek_owner;
-- (delete: a row logged without a readable AWB date goes when a later report
-- gives it with one, a row without AWB that two take-overs logged at once,
-- and a row that a take-over taken back had inserted.)
grant select, insert, update, delete on log_sameday_incasari to vek_owner;
grant select, insert on log_sameday_preluari to vek_owner;
-- The take-back marks the record (and locks it first: select ... for update).
grant update (data_anulare, utilizator_anulare) on log_sameday_preluari to vek_owner;
grant select, insert on log_sameday_preluari_jurnal to vek_owner;
grant select, insert on doc, doc_fin to vek_owner;
-- The posting locks the invoice it allocates to (select ... for update),
-- which needs the right to update a column of doc; no function updates doc.
grant update (obs) on doc to vek_owner;

alter view log_sameday_chitante owner to vek_owner;
revoke all on log_sameday_chitante from public;
grant select on log_sameday_chitante to vek;

-- The helpers (every function named sameday_...) and the three functions belong
-- to vek_owner; nobody else may run the helpers.
select format('alter function %s owner to vek_owner', p.oid::regprocedure),
       format('revoke all on function %s from public', p.oid::regprocedure)
  from pg_proc p
 where p.pronamespace = 'public'::regnamespace and p.proname like 'sameday\_%'
\gexec
alter function o_sameday_log_ins(text) owner to vek_owner;
alter function o_generare_incasare_awb_sameday(text, text, date) owner to vek_owner;
alter function o_sameday_preluare_anulare(bigint, text) owner to vek_owner;
revoke all on function o_sameday_log_ins(text), o_generare_incasare_awb_sameday(text, text, date),
                       o_sameday_preluare_anulare(bigint, text) from public;
grant execute on function o_sameday_log_ins(text), o_generare_incasare_awb_sameday(text, text, date),
                          o_sameday_preluare_anulare(bigint, text) to vek;

-- Large objects are closed to everyone but the superuser: the account vek
-- could otherwise fill the server with them (lo_from_bytea, lo_import, ...).
-- Function rights live in each database: run this in every database vek may
-- reach (the company databases get it from their template).
select format('revoke execute on function %s from public', p.oid::regprocedure)
  from pg_proc p
 where p.pronamespace = 'pg_catalog'::regnamespace
   and (p.proname like 'lo\_%' or p.proname in ('loread', 'lowrite'))
\gexec
