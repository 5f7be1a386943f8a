-- The Oracle objects and functions the program's statements use, under their Oracle
-- names, for the database layer's PostgreSQL engine. Loaded into every database first.
-- Session settings of the layer live in custom settings "kalmor.*" (set_config).

CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- A function returning ORA_REPLY answers through the application error it carries, after
-- its own work is kept (the engine commits first), as an autonomous transaction would.
DO $$ BEGIN
    CREATE TYPE ORA_REPLY AS (REPLY TEXT);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

CREATE OR REPLACE VIEW DUAL AS SELECT CAST('X' AS VARCHAR(1)) AS DUMMY;

-- Raised by ORA_NEXTVAL for a name that is no sequence; typed so that it can stand where
-- the sequence would.
CREATE OR REPLACE FUNCTION ORA_NO_SEQUENCE() RETURNS REGCLASS LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RAISE EXCEPTION 'ORA-02289: sequence does not exist';
END $$;

-- A plain SQL expression, which the server inlines into the calling statement: no function
-- call of its own on every key taken, and no exception block (a subtransaction each time).
CREATE OR REPLACE FUNCTION ORA_NEXTVAL(SEQ TEXT) RETURNS BIGINT LANGUAGE sql VOLATILE AS $$
    SELECT nextval(coalesce(to_regclass(lower(SEQ)), ORA_NO_SEQUENCE()))
$$;

CREATE OR REPLACE FUNCTION ORA_CURRVAL(SEQ TEXT) RETURNS BIGINT LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN currval(lower(SEQ));
EXCEPTION
    WHEN undefined_table OR invalid_name THEN
        RAISE EXCEPTION 'ORA-02289: sequence does not exist';
    WHEN object_not_in_prerequisite_state THEN
        RAISE EXCEPTION 'ORA-08002: sequence %.CURRVAL is not yet defined in this session', upper(SEQ);
END $$;

-- userenv: the numbers of the session (the server's backend process id); the program
-- reads only 'sessionid', which compares as a number, as on Oracle.
CREATE OR REPLACE FUNCTION ORA_USERENV(NAME TEXT) RETURNS BIGINT LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF upper(NAME) IN ('SESSIONID', 'SID', 'ENTRYID') THEN
        RETURN pg_backend_pid();
    END IF;
    RAISE EXCEPTION 'ORA-02003: invalid USERENV parameter';
END $$;

-- SYSDATE: the server's clock to the second, or the clock the client fixed for its session.
CREATE OR REPLACE FUNCTION SYSDATE() RETURNS TIMESTAMP(0) LANGUAGE sql VOLATILE AS $$
    SELECT coalesce(CAST(nullif(current_setting('kalmor.now', true), '') AS TIMESTAMP(0)),
                    CAST(clock_timestamp() AS TIMESTAMP(0)))
$$;

CREATE OR REPLACE FUNCTION TRUNC(VALUE TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(date_trunc('day', VALUE) AS TIMESTAMP(0))
$$;

-- An Oracle date format as the server's to_char reads it (RR years are two-digit years).
CREATE OR REPLACE FUNCTION ORA_DATE_FORMAT(FMT TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(replace(FMT, 'RRRR', 'YYYY'), 'RR', 'YY')
$$;

CREATE OR REPLACE FUNCTION TO_CHAR(VALUE TIMESTAMP) RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT to_char(VALUE, ORA_DATE_FORMAT(coalesce(nullif(current_setting('kalmor.nls_date_format', true), ''), 'DD-MON-RR')))
$$;

CREATE OR REPLACE FUNCTION TO_CHAR(VALUE NUMERIC) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(VALUE AS TEXT)
$$;

CREATE OR REPLACE FUNCTION TO_NUMBER(VALUE TEXT) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(nullif(trim(VALUE), '') AS NUMERIC)
$$;

CREATE OR REPLACE FUNCTION NVL(VALUE anycompatible, OTHER anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(VALUE, OTHER)
$$;

-- upper and lower fold accented letters, as Oracle's do. The suite's text columns order
-- by character code (COLLATE "C"), and under that collation the server's own upper and
-- lower change ASCII letters only; these change the case by the database's character
-- classes instead. The result keeps the argument's collation, so it still orders by code.
-- The layer calls them for every upper( and lower( of a statement.
CREATE OR REPLACE FUNCTION ORA_UPPER(VALUE TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT upper(VALUE COLLATE "default")
$$;

CREATE OR REPLACE FUNCTION ORA_LOWER(VALUE TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT lower(VALUE COLLATE "default")
$$;

-- instr(text, part[, start]): 1-based position of part at or after start, 0 when absent.
CREATE OR REPLACE FUNCTION INSTR(VALUE TEXT, PART TEXT, START INTEGER DEFAULT 1) RETURNS INTEGER LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN VALUE IS NULL OR PART IS NULL THEN NULL
                WHEN strpos(substr(VALUE, START), PART) = 0 THEN 0
                ELSE strpos(substr(VALUE, START), PART) + START - 1 END
$$;

-- decode(expression, search, result, ... [, default]); NULL matches NULL. The searches
-- take the expression's type and the results are texts.
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 ELSE D END $$;

-- Longer decodes (the about window names every module of the suite in one).
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT, S7 anycompatible, R7 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 WHEN E IS NOT DISTINCT FROM S7 THEN R7 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT, S7 anycompatible, R7 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 WHEN E IS NOT DISTINCT FROM S7 THEN R7 ELSE D END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT, S7 anycompatible, R7 TEXT, S8 anycompatible, R8 TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 WHEN E IS NOT DISTINCT FROM S7 THEN R7 WHEN E IS NOT DISTINCT FROM S8 THEN R8 END $$;
CREATE OR REPLACE FUNCTION DECODE(E anycompatible, S1 anycompatible, R1 TEXT, S2 anycompatible, R2 TEXT, S3 anycompatible, R3 TEXT, S4 anycompatible, R4 TEXT, S5 anycompatible, R5 TEXT, S6 anycompatible, R6 TEXT, S7 anycompatible, R7 TEXT, S8 anycompatible, R8 TEXT, D TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN E IS NOT DISTINCT FROM S1 THEN R1 WHEN E IS NOT DISTINCT FROM S2 THEN R2 WHEN E IS NOT DISTINCT FROM S3 THEN R3 WHEN E IS NOT DISTINCT FROM S4 THEN R4 WHEN E IS NOT DISTINCT FROM S5 THEN R5 WHEN E IS NOT DISTINCT FROM S6 THEN R6 WHEN E IS NOT DISTINCT FROM S7 THEN R7 WHEN E IS NOT DISTINCT FROM S8 THEN R8 ELSE D END $$;

CREATE OR REPLACE VIEW "v$version" AS
    SELECT CAST('Oracle dialect of the KALMOR database layer on ' || version() AS TEXT) AS BANNER
    UNION ALL SELECT version();

CREATE OR REPLACE VIEW "v$nls_parameters" AS
    SELECT P.PARAMETER, coalesce(nullif(current_setting('kalmor.' || lower(P.PARAMETER), true), ''), P.VALUE) AS VALUE
    FROM (VALUES ('NLS_LANGUAGE', 'AMERICAN'), ('NLS_TERRITORY', 'AMERICA'), ('NLS_CURRENCY', '$'),
                 ('NLS_ISO_CURRENCY', 'AMERICA'), ('NLS_NUMERIC_CHARACTERS', '.,'), ('NLS_CALENDAR', 'GREGORIAN'),
                 ('NLS_DATE_FORMAT', 'DD-MON-RR'), ('NLS_DATE_LANGUAGE', 'AMERICAN'), ('NLS_SORT', 'BINARY'))
         AS P(PARAMETER, VALUE);

CREATE OR REPLACE VIEW USER_TAB_COLUMNS AS
    SELECT CAST(upper(C.TABLE_NAME) AS TEXT) AS TABLE_NAME, CAST(upper(C.COLUMN_NAME) AS TEXT) AS COLUMN_NAME,
           CAST(upper(C.DATA_TYPE) AS TEXT) AS DATA_TYPE, CAST(C.ORDINAL_POSITION AS INTEGER) AS COLUMN_ID,
           CAST(CASE C.IS_NULLABLE WHEN 'YES' THEN 'Y' ELSE 'N' END AS TEXT) AS NULLABLE
    FROM information_schema.columns C
    WHERE C.TABLE_SCHEMA = current_schema();
