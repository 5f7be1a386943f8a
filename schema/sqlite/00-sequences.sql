-- Sequences of the suite, as rows of the engine's sequence table (NAME.nextval reads and
-- advances LAST_VALUE outside any transaction of the session).
CREATE TABLE IF NOT EXISTS ORA_SEQUENCES (
    NAME          TEXT PRIMARY KEY,
    LAST_VALUE    INTEGER NOT NULL,
    INCREMENT_BY  INTEGER NOT NULL DEFAULT 1
);

-- Keys of the links (OBR_OBR_EST.ID) and of the generated obligations.
INSERT INTO ORA_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('OBR_SEQ_GERAL', 0, 1);
-- Connection numbers of TVK_CONEXAO.
INSERT INTO ORA_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('TVK_SEQ_CONEXAO', 0, 1);
