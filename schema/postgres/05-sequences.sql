-- Sequences of the suite. NAME.nextval reads them through ora_nextval; a value handed out
-- is never given back, whatever happens to the transaction that took it.

-- Keys of the links (OBR_OBR_EST.ID) and of the generated obligations.
CREATE SEQUENCE OBR_SEQ_GERAL START WITH 1;
-- Connection numbers of TVK_CONEXAO.
CREATE SEQUENCE TVK_SEQ_CONEXAO START WITH 1;
