-- The suite's procedures and functions. Each answers as its Oracle original does: through
-- application errors ORA-20xxx raised with those texts. TVK_CONECTA_USUARIO keeps the
-- connection it registers although it answers with an error: it returns ORA_REPLY, whose
-- error the database layer raises after committing the procedure's work.

-- Stored form of a password: "BF." + a salted bcrypt hash, followed by ".~" when the
-- password was sent scrambled (so a client can tell that the suite scrambles passwords).
CREATE OR REPLACE FUNCTION TVK_SENHA_E_HASH(VALOR TEXT) RETURNS BOOLEAN LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(VALOR LIKE 'BF.$2%', false)
$$;

-- Every text is a password here, one shaped like a stored form included.
CREATE OR REPLACE FUNCTION TVK_HASH_SENHA(SENHA TEXT) RETURNS TEXT LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF SENHA IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN 'BF.' || crypt(SENHA, gen_salt('bf', 8)) || CASE WHEN strpos(SENHA, '~') > 0 THEN '.~' ELSE '' END;
END $$;

CREATE OR REPLACE FUNCTION TVK_SENHA_CONFERE(OFERECIDA TEXT, GUARDADA TEXT) RETURNS BOOLEAN LANGUAGE plpgsql STABLE AS $$
DECLARE
    HASH TEXT;
BEGIN
    IF OFERECIDA IS NULL OR OFERECIDA = '' OR NOT TVK_SENHA_E_HASH(GUARDADA) THEN
        RETURN false;
    END IF;
    HASH := substr(GUARDADA, 4);
    IF HASH LIKE '%.~' THEN
        HASH := left(HASH, -2);
    END IF;
    RETURN crypt(OFERECIDA, HASH) = HASH;
END $$;

-- The guard of the lockout columns of TVK_USUARIO, per session (on at every connection).
CREATE OR REPLACE FUNCTION TVK_USUARIO_PKG_GUARDA_ATIVA() RETURNS BOOLEAN LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('kalmor.usuario_guarda', true), ''), 'on') <> 'off'
$$;

CREATE OR REPLACE FUNCTION TVK_USUARIO_PKG_DISABLE() RETURNS VOID LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('kalmor.usuario_guarda', 'off', false);
END $$;

CREATE OR REPLACE FUNCTION TVK_USUARIO_PKG_ENABLE() RETURNS VOID LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('kalmor.usuario_guarda', 'on', false);
END $$;

CREATE OR REPLACE FUNCTION TVK_SEGURANCA_DESATIVADA() RETURNS TEXT LANGUAGE sql STABLE AS $$
    -- Security stays on unless the switch says otherwise.
    SELECT CASE WHEN (SELECT VALOR FROM TVK_PARAMETRO_SISTEMA WHERE NOME = 'SEGURANCA_DESATIVADA') = 'S'
                THEN 'S' ELSE 'N' END
$$;

-- Checks the suite user and registers a connection; never answers normally:
--   accepted -> ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=<backend> /CONEXAO=<id>
--   refused  -> ORA-20002 (unknown user and wrong password read the same), ORA-20003
--               (account deactivated), ORA-20004 (past its validity date).
CREATE OR REPLACE FUNCTION TVK_CONECTA_USUARIO(P_USUARIO TEXT, P_SENHA TEXT, P_SISTEMA TEXT, P_MENU TEXT,
                                               P_IDENTIFICADOR TEXT, P_MAQUINA TEXT)
RETURNS ORA_REPLY LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    U TVK_USUARIO%ROWTYPE;
    CONEXAO BIGINT;
BEGIN
    SELECT * INTO U FROM TVK_USUARIO WHERE USU_CODIGO = upper(P_USUARIO);
    IF NOT FOUND THEN
        -- An unknown user costs as much as a wrong password.
        PERFORM crypt(coalesce(P_SENHA, '-'), gen_salt('bf', 8));
        RAISE EXCEPTION 'ORA-20002: Usuário ou senha inválidos.';
    END IF;
    IF NOT TVK_SENHA_CONFERE(P_SENHA, U.SENHA) THEN
        RAISE EXCEPTION 'ORA-20002: Usuário ou senha inválidos.';
    END IF;
    IF U.ATIVO_FLAG <> 'S' THEN
        RAISE EXCEPTION 'ORA-20003: Usuário desativado. Contate seu usuário administrador para reativação.';
    END IF;
    IF U.DATA_VALIDADE IS NOT NULL AND U.DATA_VALIDADE < LOCALTIMESTAMP(0) THEN
        RAISE EXCEPTION 'ORA-20004: Usuário com data de validade expirada. Contate seu usuário administrador.';
    END IF;
    CONEXAO := nextval('tvk_seq_conexao');
    INSERT INTO TVK_CONEXAO (CONEXAOID, SESSIONID, USU_CODIGO, SIS_CODIGO, MNU_CODIGO, IDENTIFICADOR, MAQUINA)
    VALUES (CONEXAO, CAST(pg_backend_pid() AS TEXT), U.USU_CODIGO, P_SISTEMA, P_MENU, P_IDENTIFICADOR, P_MAQUINA);
    UPDATE TVK_USUARIO SET DH_ULTIMO_LOGIN = LOCALTIMESTAMP(0) WHERE USU_CODIGO = U.USU_CODIGO;
    RETURN ROW('ORA-20001: /TIPO=U /SOFTKILL=N /SESSIONID=' || pg_backend_pid() || ' /CONEXAO=' || CONEXAO);
END $$;

-- 1 when the server accepts the new password of the user, else the reason as ORA-2002x.
CREATE OR REPLACE FUNCTION TVK_VALIDA_SENHA(P_USUARIO TEXT, P_SENHA TEXT) RETURNS INTEGER LANGUAGE plpgsql STABLE AS $$
DECLARE
    U TVK_USUARIO%ROWTYPE;
    REUSO INTEGER;
BEGIN
    SELECT * INTO U FROM TVK_USUARIO WHERE USU_CODIGO = upper(P_USUARIO);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20002: Usuário não cadastrado.';
    END IF;
    IF P_SENHA IS NULL OR P_SENHA = '' THEN
        RAISE EXCEPTION 'ORA-20020: A senha não pode ser vazia.';
    END IF;
    IF upper(P_SENHA) = upper(U.USU_CODIGO) THEN
        RAISE EXCEPTION 'ORA-20022: A senha não pode ser igual ao código do usuário.';
    END IF;
    SELECT QTD_MIN_REUSO_SENHA INTO REUSO FROM TVK_PARAMETRO_SEGURANCA WHERE IND_ATIVO = 'S' ORDER BY ID LIMIT 1;
    IF coalesce(REUSO, 0) > 0 AND (TVK_SENHA_CONFERE(P_SENHA, U.SENHA) OR EXISTS (
            SELECT 1 FROM (SELECT H.SENHA FROM TVK_USUARIO_SENHA H
                           WHERE H.USU_CODIGO = U.USU_CODIGO AND H.SENHA IS NOT NULL
                           ORDER BY H.DH_INCLUSAO DESC, H.ID DESC LIMIT REUSO) RECENTES
            WHERE TVK_SENHA_CONFERE(P_SENHA, RECENTES.SENHA))) THEN
        RAISE EXCEPTION 'ORA-20021: Senha já utilizada nas últimas % trocas. Escolha outra senha.', REUSO;
    END IF;
    RETURN 1;
END $$;

-- Passwords are stored as salted hashes: a value written in the clear (by the change
-- password window, or an INSERT) is replaced before the write, and the password history
-- gets a row dated now, which is what the expiry rule of the login reads. A value shaped
-- like a stored hash is a password too; an update that leaves SENHA as it was changes
-- nothing. The hash keeps the mark of a scrambled password except for directory users:
-- their password is always sent scrambled, so it says nothing about how the suite keeps
-- the others, and clients read the mark from whichever user row comes first.
CREATE OR REPLACE FUNCTION TVK_USUARIO_SENHA_BIU() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.SENHA IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.SENHA IS DISTINCT FROM OLD.SENHA) THEN
        NEW.SENHA := TVK_HASH_SENHA(NEW.SENHA);
        IF NEW.IND_USA_AD = 'S' AND NEW.SENHA LIKE '%.~' THEN
            NEW.SENHA := left(NEW.SENHA, -2);
        END IF;
        INSERT INTO TVK_USUARIO_SENHA (USU_CODIGO, SENHA) VALUES (NEW.USU_CODIGO, NEW.SENHA);
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER TVK_USUARIO_SENHA_BIU BEFORE INSERT OR UPDATE OF SENHA ON TVK_USUARIO
    FOR EACH ROW EXECUTE FUNCTION TVK_USUARIO_SENHA_BIU();

-- The lockout columns are the server's: while the guard of the session is on (it is,
-- unless TVK_USUARIO_PKG.DISABLE switched it off) a plain UPDATE cannot change them.
CREATE OR REPLACE FUNCTION TVK_USUARIO_GUARDA_BU() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TVK_USUARIO_PKG_GUARDA_ATIVA()
       AND (NEW.ATIVO_FLAG IS DISTINCT FROM OLD.ATIVO_FLAG
            OR NEW.NUM_TENTATIVA_ERRADA_LOGIN IS DISTINCT FROM OLD.NUM_TENTATIVA_ERRADA_LOGIN) THEN
        RAISE EXCEPTION 'ORA-20010: Situação de acesso do usuário só pode ser alterada pelo pacote TVK_USUARIO_PKG';
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER TVK_USUARIO_GUARDA_BU BEFORE UPDATE OF ATIVO_FLAG, NUM_TENTATIVA_ERRADA_LOGIN ON TVK_USUARIO
    FOR EACH ROW EXECUTE FUNCTION TVK_USUARIO_GUARDA_BU();
