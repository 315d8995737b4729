-- The shop's database on its PostgreSQL server, made by the server's administrator:
--
--   sudo -u postgres psql -v ON_ERROR_STOP=1 -v user=till -v database=shop -f server-setup.sql
--
-- The user the tills and Utility log in as, with a password (asked for, typed twice and
-- never shown; `-v password=...` gives it instead), owning the shop's database: owner of
-- the database, of the tables the tills make in it and of nothing else, it may back up,
-- restore and compact the shop's data and needs no other right (it makes no database and
-- no extension). The server's check of the tables and indexes (amcheck), which only the
-- administrator may install, goes into a schema of its own, with the right to run it.
\set ON_ERROR_STOP 1
CREATE ROLE :"user" LOGIN;
\if :{?password}
ALTER ROLE :"user" PASSWORD :'password';
\else
\password :"user"
\endif
CREATE DATABASE :"database" OWNER :"user";
\connect :"database"
CREATE SCHEMA amcheck;
CREATE EXTENSION amcheck SCHEMA amcheck;
GRANT USAGE ON SCHEMA amcheck TO :"user";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA amcheck TO :"user";
