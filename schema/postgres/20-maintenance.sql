-- Persons, establishments, fiscal obligations and the links between them. The server
-- names its constraints and the program matches those names in error texts, so every
-- constraint the program knows carries its name here.
-- Every text column orders and compares by character code (COLLATE "C"), as Oracle's
-- binary order does, whatever the database's own collation: the lists sorted by code and
-- the pick list's find box, which walks the sorted list by character code, rely on it.

-- Persons and companies. An establishment is the person whose PFJ_CODIGO equals its
-- EST_CODIGO; MNEMONICO is the name it is known by inside the company.
CREATE TABLE COR_PESSOA (
    PFJ_CODIGO           VARCHAR(20) COLLATE "C" NOT NULL CONSTRAINT COR_PESSOA_PK PRIMARY KEY,
    RAZAO_SOCIAL         VARCHAR(120) COLLATE "C" NOT NULL,
    MNEMONICO            VARCHAR(60) COLLATE "C" NOT NULL,
    IND_FISICA_JURIDICA  VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'J' CHECK (IND_FISICA_JURIDICA IN ('F', 'J')),
    CPF_CGC              VARCHAR(18) COLLATE "C"
);

CREATE TABLE COR_ESTABELECIMENTO (
    EST_CODIGO           VARCHAR(20) COLLATE "C" NOT NULL CONSTRAINT COR_ESTABELECIMENTO_PK PRIMARY KEY
                         CONSTRAINT ESTAB_PFJ_FK REFERENCES COR_PESSOA (PFJ_CODIGO),
    EMP_CODIGO           VARCHAR(20) COLLATE "C" NOT NULL,
    IND_ESTABELECIMENTO  VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'S' CHECK (IND_ESTABELECIMENTO IN ('S', 'N')),
    IND_MATRIZ_FILIAL    VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'F' CHECK (IND_MATRIZ_FILIAL IN ('M', 'F')),
    CNPJ                 VARCHAR(18) COLLATE "C",
    INSCRICAO_ESTADUAL   VARCHAR(20) COLLATE "C",
    MUNICIPIO            VARCHAR(60) COLLATE "C",
    UF                   VARCHAR(2) COLLATE "C",
    DT_INICIO_ATIVIDADE  TIMESTAMP(0)
);
CREATE INDEX COR_ESTABELECIMENTO_EMP_IX ON COR_ESTABELECIMENTO (EMP_CODIGO);

-- Which suite user may see which establishment; removing the establishment removes its
-- grants (they mean nothing without it).
CREATE TABLE COR_SEG_ESTABELECIMENTO (
    USU_CODIGO  VARCHAR(30) COLLATE "C" NOT NULL,
    EST_CODIGO  VARCHAR(20) COLLATE "C" NOT NULL
                CONSTRAINT SEGEST_EST_FK REFERENCES COR_ESTABELECIMENTO (EST_CODIGO) ON DELETE CASCADE,
    CONSTRAINT SEGEST_PK PRIMARY KEY (USU_CODIGO, EST_CODIGO)
);
CREATE INDEX COR_SEG_ESTABELECIMENTO_EST_IX ON COR_SEG_ESTABELECIMENTO (EST_CODIGO);

-- Fiscal obligations and their codes (SIGLA, upper case).
CREATE TABLE OBR_OBRIGACAO_FISCAL (
    ID             INTEGER NOT NULL CONSTRAINT OBR_OBRIGACAO_FISCAL_PK PRIMARY KEY,
    SIGLA          VARCHAR(20) COLLATE "C" NOT NULL CONSTRAINT OBRFIS_SIGLA_UK UNIQUE,
    TITULO         VARCHAR(120) COLLATE "C" NOT NULL,
    ESFERA         VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'F' CHECK (ESFERA IN ('F', 'E', 'M')),
    PERIODICIDADE  VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'M' CHECK (PERIODICIDADE IN ('M', 'T', 'S', 'A', 'E')),
    DESCRICAO      VARCHAR(400) COLLATE "C"
);

-- Links between establishments and obligations; ID comes from OBR_SEQ_GERAL. An
-- obligation is linked at most once to an establishment (KALMOR_KALMOR2_UK), also when two
-- programs insert the same link at the same moment.
CREATE TABLE OBR_OBR_EST (
    ID          INTEGER NOT NULL CONSTRAINT KALMOR_PK PRIMARY KEY,
    EST_CODIGO  VARCHAR(20) COLLATE "C" NOT NULL CONSTRAINT KALMOR_EST_FK REFERENCES COR_ESTABELECIMENTO (EST_CODIGO),
    OBRFIS_ID   INTEGER NOT NULL CONSTRAINT KALMOR_OBRFIS_FK REFERENCES OBR_OBRIGACAO_FISCAL (ID),
    DT_INCLUSAO TIMESTAMP(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
    CONSTRAINT KALMOR_KALMOR2_UK UNIQUE (EST_CODIGO, OBRFIS_ID)
);
CREATE INDEX KALMOR_OBRFIS_IX ON OBR_OBR_EST (OBRFIS_ID);

-- Obligations generated for a link, one per period ("Obrigações Geradas"); a link with
-- generated obligations cannot be removed.
CREATE TABLE OBR_OBRIGACAO_GERADA (
    ID             INTEGER NOT NULL CONSTRAINT OBR_OBRIGACAO_GERADA_PK PRIMARY KEY,
    OBR_EST_ID     INTEGER NOT NULL CONSTRAINT OBRGER_KALMOR_FK REFERENCES OBR_OBR_EST (ID),
    PERIODO        VARCHAR(7) COLLATE "C" NOT NULL,
    DT_VENCIMENTO  TIMESTAMP(0) NOT NULL,
    SITUACAO       VARCHAR(1) COLLATE "C" NOT NULL DEFAULT 'P' CHECK (SITUACAO IN ('P', 'E', 'C')),
    CONSTRAINT OBRGER_PERIODO_UK UNIQUE (OBR_EST_ID, PERIODO)
);
