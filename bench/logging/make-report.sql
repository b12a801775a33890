-- Writes the benchmark's courier report in two forms, as server-side files:
-- :reportfile, the upload text as the program writes it (one JSON array, no
-- white space, every member a string, dates dd.mm.yyyy and amounts with a
-- decimal comma; COPY adds a final line feed, which JSON takes as white
-- space), and :copyfile, the same collections already converted, in COPY's
-- text format for the log's columns. :isofile is the upload text again with
-- the dates as year-month-day, as the program writes them under regional
-- settings whose short date is yyyy-MM-dd.
-- :n collections, AWBs that the filled log does not hold, AWB dates over the
-- last 30 days. Run as the superuser (server-side files).
\set ON_ERROR_STOP on
create temporary table bench_report as
select g,
       '3ONBLN' || lpad(g::text, 9, '0') as awb,
       (array['POPESCU', 'IONESCU', 'POP', 'RADU', 'STOICA', 'DUMITRESCU'])[1 + g % 6] || ' '
           || (array['ION', 'MARIA', 'ANDREI', 'ELENA', 'MIHAI', 'IOANA', 'VASILE'])[1 + g % 7] as nume,
       (array['CLUJ', 'BIHOR', 'ALBA', 'TIMIS', 'IASI', 'BUCURESTI', 'CONSTANTA'])[1 + g % 7] as judet,
       (array['Cluj-Napoca', 'Oradea', 'Alba Iulia', 'Timisoara', 'Iasi', 'Sector 3', 'Constanta'])[1 + g % 7] as oras,
       'Str. ' || (array['Lunga', 'Horea', 'Republicii', 'Unirii', 'Victoriei'])[1 + g % 5]
           || ' nr. ' || (1 + g % 180) || ', bl. ' || (1 + g % 40) || ', ap. ' || (1 + g % 90) as adresa,
       'Str. Fabricii nr. 10, Cluj-Napoca' as ridicare,
       'FCL' || lpad((2000000 + g)::text, 9, '0') as referinta,
       round((9.99 + (g * 7919 % 250000) / 100.0)::numeric, 2) as suma,
       current_date - (g % 30)::integer as data_awb,
       current_date - (g % 30)::integer + 1 as data_col,
       (1 + g % 3)::text as colete,
       'Sameday ramburs ' || to_char(current_date, 'YYYY-MM-DD') || '.xlsx' as fisier
  from generate_series(1, :n) as g;

-- The upload text, with the dates in the given to_char format.
create function pg_temp.upload_text(datefmt text) returns text language sql as $$
select '[' || string_agg(
          '{"awb":' || to_json(awb) || ',"numeDestinatar":' || to_json(nume)
          || ',"judetDestinatar":' || to_json(judet) || ',"orasDestinatar":' || to_json(oras)
          || ',"adresaDestinatar":' || to_json(adresa) || ',"adresaRidicare":' || to_json(ridicare)
          || ',"referintaClient":' || to_json(referinta)
          || ',"sumaRamburs":' || to_json(replace(rtrim(rtrim(suma::text, '0'), '.'), '.', ','))
          || ',"dataAwb":' || to_json(to_char(data_awb, datefmt))
          || ',"dataColectareRamburs":' || to_json(to_char(data_col, datefmt))
          || ',"numarColeteLivrate":' || to_json(colete) || ',"numeFisier":' || to_json(fisier) || '}',
          ',' order by g) || ']'
        from bench_report
$$;

copy (select pg_temp.upload_text('DD.MM.YYYY')) to :'reportfile';
copy (select pg_temp.upload_text('YYYY-MM-DD')) to :'isofile';

copy (select localtimestamp, awb, nume, judet, oras, adresa, ridicare, referinta, suma, data_awb, data_col,
             colete, fisier, null
        from bench_report order by g)
  to :'copyfile';
