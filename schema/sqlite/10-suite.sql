-- The suite's own tables: users, connections, password policy, audit log, notices and
-- the list of revisions applied to this database.
--
-- Names are written in upper case so that the catalogue (USER_TAB_COLUMNS) reports them as
-- the server would. Dates are DATE columns holding 'YYYY-MM-DD HH:MM:SS' local time.
-- Texts of Y/N switches hold 'S' or 'N'.
--
-- SQLite keeps no declared text length: every VARCHAR2(n) column checks its own with a
-- constraint named "LEN$TABLE$COLUMN", which the database layer reports as Oracle does
-- (ORA-12899 value too large for column).

-- Suite users. SENHA never holds a password: every write of it is replaced by a salted
-- hash (trigger TVK_USUARIO_SENHA_AIU below), and TVK_CONECTA_USUARIO compares against it.
CREATE TABLE TVK_USUARIO (
    USU_CODIGO                  VARCHAR2(30) CONSTRAINT "LEN$TVK_USUARIO$USU_CODIGO" CHECK (length(USU_CODIGO) <= 30) NOT NULL PRIMARY KEY,
    NOME                        VARCHAR2(80) CONSTRAINT "LEN$TVK_USUARIO$NOME" CHECK (length(NOME) <= 80),
    SENHA                       VARCHAR2(200) CONSTRAINT "LEN$TVK_USUARIO$SENHA" CHECK (length(SENHA) <= 200),
    DB_USERNAME                 VARCHAR2(30) CONSTRAINT "LEN$TVK_USUARIO$DB_USERNAME" CHECK (length(DB_USERNAME) <= 30),
    DB_PASSWORD                 VARCHAR2(64) CONSTRAINT "LEN$TVK_USUARIO$DB_PASSWORD" CHECK (length(DB_PASSWORD) <= 64),
    DH_ULTIMO_LOGIN             DATE,
    NUM_TENTATIVA_ERRADA_LOGIN  INTEGER NOT NULL DEFAULT 0,
    DATA_VALIDADE               DATE,
    ATIVO_FLAG                  VARCHAR2(1) CONSTRAINT "LEN$TVK_USUARIO$ATIVO_FLAG" CHECK (length(ATIVO_FLAG) <= 1) NOT NULL DEFAULT 'S' CHECK (ATIVO_FLAG IN ('S', 'N')),
    IND_SENHA_ATIVA             VARCHAR2(1) CONSTRAINT "LEN$TVK_USUARIO$IND_SENHA_ATIVA" CHECK (length(IND_SENHA_ATIVA) <= 1) NOT NULL DEFAULT 'S' CHECK (IND_SENHA_ATIVA IN ('S', 'N')),
    IND_USA_AD                  VARCHAR2(1) CONSTRAINT "LEN$TVK_USUARIO$IND_USA_AD" CHECK (length(IND_USA_AD) <= 1) NOT NULL DEFAULT 'N' CHECK (IND_USA_AD IN ('S', 'N')),
    DH_INCLUSAO                 DATE NOT NULL DEFAULT (datetime('now', 'localtime'))
);

-- One row per connected suite user; the key comes from TVK_SEQ_CONEXAO.
CREATE TABLE TVK_CONEXAO (
    CONEXAOID       INTEGER NOT NULL PRIMARY KEY,
    SESSIONID       VARCHAR2(40) CONSTRAINT "LEN$TVK_CONEXAO$SESSIONID" CHECK (length(SESSIONID) <= 40),
    USU_CODIGO      VARCHAR2(30) CONSTRAINT "LEN$TVK_CONEXAO$USU_CODIGO" CHECK (length(USU_CODIGO) <= 30) NOT NULL,
    SIS_CODIGO      VARCHAR2(30) CONSTRAINT "LEN$TVK_CONEXAO$SIS_CODIGO" CHECK (length(SIS_CODIGO) <= 30),
    MNU_CODIGO      VARCHAR2(30) CONSTRAINT "LEN$TVK_CONEXAO$MNU_CODIGO" CHECK (length(MNU_CODIGO) <= 30),
    IDENTIFICADOR   VARCHAR2(60) CONSTRAINT "LEN$TVK_CONEXAO$IDENTIFICADOR" CHECK (length(IDENTIFICADOR) <= 60),
    MAQUINA         VARCHAR2(80) CONSTRAINT "LEN$TVK_CONEXAO$MAQUINA" CHECK (length(MAQUINA) <= 80),
    DH_CONEXAO      DATE NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX TVK_CONEXAO_USU_IX ON TVK_CONEXAO (USU_CODIGO);

-- Server-wide switches of the suite, read by its functions (tvk_seguranca_desativada).
CREATE TABLE TVK_PARAMETRO_SISTEMA (
    NOME    VARCHAR2(40) CONSTRAINT "LEN$TVK_PARAMETRO_SISTEMA$NOME" CHECK (length(NOME) <= 40) NOT NULL PRIMARY KEY,
    VALOR   VARCHAR2(200) CONSTRAINT "LEN$TVK_PARAMETRO_SISTEMA$VALOR" CHECK (length(VALOR) <= 200)
);

-- The password policy; the login uses the first row with IND_ATIVO = 'S'.
CREATE TABLE TVK_PARAMETRO_SEGURANCA (
    ID                              INTEGER NOT NULL PRIMARY KEY,
    IND_ATIVO                       VARCHAR2(1) CONSTRAINT "LEN$TVK_PARAMETRO_SEGURANCA$IND_ATIVO" CHECK (length(IND_ATIVO) <= 1) NOT NULL DEFAULT 'S' CHECK (IND_ATIVO IN ('S', 'N')),
    QTD_DIAS_INATIVIDADE            INTEGER NOT NULL,
    QTD_MAX_TENTATIVA_ERRADA_LOGIN  INTEGER NOT NULL,
    QTD_DIAS_ATIVIDADE_SENHA        INTEGER NOT NULL,
    QTD_DIAS_AVISO_TROCA_SENHA      INTEGER NOT NULL,
    QTD_MIN_REUSO_SENHA             INTEGER NOT NULL DEFAULT 0,
    QTD_MIN_CARACTERES              INTEGER NOT NULL DEFAULT 0,
    QTD_MIN_CARAC_NUMERICOS         INTEGER NOT NULL DEFAULT 0,
    DH_INCLUSAO                     DATE NOT NULL DEFAULT (datetime('now', 'localtime')),
    QTD_MIN_CARAC_ALFA              INTEGER NOT NULL DEFAULT 0,
    VALIDA_DOMINIO_SENHA            VARCHAR2(1) CONSTRAINT "LEN$TVK_PARAMETRO_SEGURANCA$VALIDA_DOMINIO_SENHA" CHECK (length(VALIDA_DOMINIO_SENHA) <= 1) NOT NULL DEFAULT 'N' CHECK (VALIDA_DOMINIO_SENHA IN ('S', 'N')),
    QTD_MIN_CARAC_LOGIN             INTEGER NOT NULL DEFAULT 0,
    QTD_MIN_CARAC_NUM_LOGIN         INTEGER NOT NULL DEFAULT 0,
    QTD_MIN_CARAC_ALFA_LOGIN        INTEGER NOT NULL DEFAULT 0,
    REGISTRA_LOG                    VARCHAR2(1) CONSTRAINT "LEN$TVK_PARAMETRO_SEGURANCA$REGISTRA_LOG" CHECK (length(REGISTRA_LOG) <= 1) NOT NULL DEFAULT 'S' CHECK (REGISTRA_LOG IN ('S', 'N'))
);

-- Password history: one row per password a user has set (the latest dates the current
-- one). SENHA holds the same salted hash as TVK_USUARIO.SENHA held, for the reuse rule.
CREATE TABLE TVK_USUARIO_SENHA (
    ID           INTEGER NOT NULL PRIMARY KEY,
    USU_CODIGO   VARCHAR2(30) CONSTRAINT "LEN$TVK_USUARIO_SENHA$USU_CODIGO" CHECK (length(USU_CODIGO) <= 30) NOT NULL,
    DH_INCLUSAO  DATE NOT NULL DEFAULT (datetime('now', 'localtime')),
    SENHA        VARCHAR2(200) CONSTRAINT "LEN$TVK_USUARIO_SENHA$SENHA" CHECK (length(SENHA) <= 200)
);
CREATE INDEX TVK_USUARIO_SENHA_USU_IX ON TVK_USUARIO_SENHA (USU_CODIGO, DH_INCLUSAO);

-- Words a password may not contain (checked by the change password window).
CREATE TABLE TVK_CAD_DOMINIO_SENHA (
    DOMINIO  VARCHAR2(60) CONSTRAINT "LEN$TVK_CAD_DOMINIO_SENHA$DOMINIO" CHECK (length(DOMINIO) <= 60) NOT NULL PRIMARY KEY
);

-- The day's notice shown after a login, between two dates.
CREATE TABLE TVK_MENSAGEM_BANNER (
    ID         INTEGER NOT NULL PRIMARY KEY,
    DESCRICAO  VARCHAR2(1200) CONSTRAINT "LEN$TVK_MENSAGEM_BANNER$DESCRICAO" CHECK (length(DESCRICAO) <= 1200) NOT NULL,
    DT_INICIO  DATE NOT NULL,
    DT_FIM     DATE NOT NULL
);

-- Audit log of logins; every text column is written scrambled by the client.
CREATE TABLE TVK_SOX_LOG (
    ID              INTEGER NOT NULL PRIMARY KEY,
    DH_REGISTRO     DATE NOT NULL DEFAULT (datetime('now', 'localtime')),
    USUARIO_LOGADO  VARCHAR2(200) CONSTRAINT "LEN$TVK_SOX_LOG$USUARIO_LOGADO" CHECK (length(USUARIO_LOGADO) <= 200),
    EVENTO          VARCHAR2(40) CONSTRAINT "LEN$TVK_SOX_LOG$EVENTO" CHECK (length(EVENTO) <= 40),
    NOME_REGRA      VARCHAR2(200) CONSTRAINT "LEN$TVK_SOX_LOG$NOME_REGRA" CHECK (length(NOME_REGRA) <= 200),
    CONTEUDO_DE     VARCHAR2(3200) CONSTRAINT "LEN$TVK_SOX_LOG$CONTEUDO_DE" CHECK (length(CONTEUDO_DE) <= 3200),
    CONTEUDO_PARA   VARCHAR2(3200) CONSTRAINT "LEN$TVK_SOX_LOG$CONTEUDO_PARA" CHECK (length(CONTEUDO_PARA) <= 3200),
    CONTEUDO_XML    VARCHAR2(4000) CONSTRAINT "LEN$TVK_SOX_LOG$CONTEUDO_XML" CHECK (length(CONTEUDO_XML) <= 4000)
);

-- The suite's product modules: the code their revisions carry in TVK_REVISAO.SIS_CODIGO
-- and the name the about window shows for it.
CREATE TABLE TVK_MODULO (
    SIS_CODIGO  VARCHAR2(30) NOT NULL,
    NOME        VARCHAR2(60) NOT NULL,
    CONSTRAINT TVK_MODULO_PK PRIMARY KEY (SIS_CODIGO)
);

-- Revisions applied to this database, per module of the suite.
CREATE TABLE TVK_REVISAO (
    SIS_CODIGO  VARCHAR2(30) CONSTRAINT "LEN$TVK_REVISAO$SIS_CODIGO" CHECK (length(SIS_CODIGO) <= 30) NOT NULL,
    CODIGO      VARCHAR2(30) CONSTRAINT "LEN$TVK_REVISAO$CODIGO" CHECK (length(CODIGO) <= 30) NOT NULL,
    DATA        DATE NOT NULL,
    DESCRICAO   VARCHAR2(400) CONSTRAINT "LEN$TVK_REVISAO$DESCRICAO" CHECK (length(DESCRICAO) <= 400),
    SP          VARCHAR2(10) CONSTRAINT "LEN$TVK_REVISAO$SP" CHECK (length(SP) <= 10),
    CONSTRAINT TVK_REVISAO_PK PRIMARY KEY (SIS_CODIGO, CODIGO)
);

-- Passwords are stored as salted hashes. Every value written (by the change password
-- window, or an INSERT) is a password, even one shaped like a stored hash, and is
-- replaced right after the write; the password history gets a row dated now, which is
-- what the expiry rule of the login reads. TVK_SENHA_E_HASH lets through only the
-- triggers' own write of the hash; an update that leaves SENHA as it was changes nothing.
-- The hash keeps the mark of a scrambled password (see TVK_HASH_SENHA) except for
-- directory users: their password is always sent scrambled, so it says nothing about how
-- the suite keeps the others, and clients read the mark from whichever user row comes first.
CREATE TRIGGER TVK_USUARIO_SENHA_AI AFTER INSERT ON TVK_USUARIO
WHEN NEW.SENHA IS NOT NULL AND NOT TVK_SENHA_E_HASH(NEW.SENHA)
BEGIN
    UPDATE TVK_USUARIO SET SENHA = (
        SELECT CASE WHEN NEW.IND_USA_AD = 'S' AND H LIKE '%.~' THEN substr(H, 1, length(H) - 2) ELSE H END
          FROM (SELECT TVK_HASH_SENHA(NEW.SENHA) AS H))
     WHERE USU_CODIGO = NEW.USU_CODIGO;
    INSERT INTO TVK_USUARIO_SENHA (USU_CODIGO, SENHA)
        SELECT USU_CODIGO, SENHA FROM TVK_USUARIO WHERE USU_CODIGO = NEW.USU_CODIGO;
END;

CREATE TRIGGER TVK_USUARIO_SENHA_AU AFTER UPDATE OF SENHA ON TVK_USUARIO
WHEN NEW.SENHA IS NOT NULL AND NEW.SENHA IS NOT OLD.SENHA AND NOT TVK_SENHA_E_HASH(NEW.SENHA)
BEGIN
    UPDATE TVK_USUARIO SET SENHA = (
        SELECT CASE WHEN NEW.IND_USA_AD = 'S' AND H LIKE '%.~' THEN substr(H, 1, length(H) - 2) ELSE H END
          FROM (SELECT TVK_HASH_SENHA(NEW.SENHA) AS H))
     WHERE USU_CODIGO = NEW.USU_CODIGO;
    INSERT INTO TVK_USUARIO_SENHA (USU_CODIGO, SENHA)
        SELECT USU_CODIGO, SENHA FROM TVK_USUARIO WHERE USU_CODIGO = NEW.USU_CODIGO;
END;

-- The lockout columns are the server's: while the guard of the session is on (it is, unless
-- TVK_USUARIO_PKG.DISABLE switched it off) they cannot be changed by a plain UPDATE.
CREATE TRIGGER TVK_USUARIO_GUARDA_BU BEFORE UPDATE OF ATIVO_FLAG, NUM_TENTATIVA_ERRADA_LOGIN ON TVK_USUARIO
WHEN TVK_USUARIO_PKG_GUARDA_ATIVA()
     AND (NEW.ATIVO_FLAG IS NOT OLD.ATIVO_FLAG
          OR NEW.NUM_TENTATIVA_ERRADA_LOGIN IS NOT OLD.NUM_TENTATIVA_ERRADA_LOGIN)
BEGIN
    SELECT RAISE(ABORT, 'ORA-20010: Situação de acesso do usuário só pode ser alterada pelo pacote TVK_USUARIO_PKG');
END;
