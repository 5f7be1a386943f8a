#pragma once
// The pick-list tests' database (see TestDatabase for the engine rows), opened as the
// program's session (OraSession, OraDatabase), with small tables shaped like the suite's:
//
//   COR_ESTABELECIMENTO + COR_PESSOA  five establishments; E4 has no town (NULL) and no
//                                     start date, E2 started on 5 January 2000, E5 is
//                                     O'BRIEN
//   OBR_OBRIGACAO_FISCAL              codes for finding and filtering, sorted by code:
//                                     ABC ABCD ABD ADC AXC BCD DCTF DIRF
//   NUMERO                            250 rows N001 .. N250 (the every-100-rows question)

#include "TestDatabase.h"

#include "db/Database.h"
#include "db/Session.h"
#include "ld/OraObjects.h"

#include <memory>

namespace kalmor::test {

inline const char* kLovTestSchema = R"SQL(
CREATE TABLE COR_PESSOA(PFJ_CODIGO VARCHAR2(20) PRIMARY KEY, MNEMONICO VARCHAR2(60));
CREATE TABLE COR_ESTABELECIMENTO(EST_CODIGO VARCHAR2(20) PRIMARY KEY, IND_ESTABELECIMENTO VARCHAR2(1),
  MUNICIPIO VARCHAR2(60), DT_INICIO_ATIVIDADE DATE);
INSERT INTO COR_PESSOA VALUES ('E1', 'Matriz Paulista'), ('E2', 'Filial Campinas'),
  ('E3', 'Filial Recife'), ('E4', 'Depósito'), ('E5', 'O''BRIEN');
INSERT INTO COR_ESTABELECIMENTO VALUES ('E1', 'S', 'São Paulo', '1998-03-02 00:00:00'),
  ('E2', 'S', 'Campinas', '2000-01-05 00:00:00'), ('E3', 'S', 'Recife', NULL),
  ('E4', 'S', NULL, NULL), ('E5', 'S', 'Santos', NULL);
CREATE TABLE OBR_OBRIGACAO_FISCAL(ID INTEGER PRIMARY KEY, SIGLA VARCHAR2(20) NOT NULL, TITULO VARCHAR2(120));
INSERT INTO OBR_OBRIGACAO_FISCAL VALUES (1, 'DCTF', 'Débitos e Créditos'), (2, 'ABCD', 'Quatro letras'),
  (3, 'ABC', 'Três letras'), (4, 'AXC', 'Outra'), (5, 'ABD', 'Mais uma'), (6, 'BCD', 'Segunda letra'),
  (7, 'DIRF', 'Imposto Retido'), (8, 'ADC', 'Adicional');
CREATE TABLE NUMERO(CODIGO VARCHAR2(10) PRIMARY KEY);
INSERT INTO NUMERO(CODIGO)
  WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 250)
  SELECT printf('N%03d', I) FROM N;
)SQL";

inline const char* kLovPostgresSchema = R"SQL(
CREATE TABLE COR_PESSOA(PFJ_CODIGO VARCHAR(20) PRIMARY KEY, MNEMONICO VARCHAR(60));
CREATE TABLE COR_ESTABELECIMENTO(EST_CODIGO VARCHAR(20) PRIMARY KEY, IND_ESTABELECIMENTO VARCHAR(1),
  MUNICIPIO VARCHAR(60), DT_INICIO_ATIVIDADE TIMESTAMP(0));
INSERT INTO COR_PESSOA VALUES ('E1', 'Matriz Paulista'), ('E2', 'Filial Campinas'),
  ('E3', 'Filial Recife'), ('E4', 'Depósito'), ('E5', 'O''BRIEN');
INSERT INTO COR_ESTABELECIMENTO VALUES ('E1', 'S', 'São Paulo', '1998-03-02 00:00:00'),
  ('E2', 'S', 'Campinas', '2000-01-05 00:00:00'), ('E3', 'S', 'Recife', NULL),
  ('E4', 'S', NULL, NULL), ('E5', 'S', 'Santos', NULL);
CREATE TABLE OBR_OBRIGACAO_FISCAL(ID INTEGER PRIMARY KEY, SIGLA VARCHAR(20) NOT NULL, TITULO VARCHAR(120));
INSERT INTO OBR_OBRIGACAO_FISCAL VALUES (1, 'DCTF', 'Débitos e Créditos'), (2, 'ABCD', 'Quatro letras'),
  (3, 'ABC', 'Três letras'), (4, 'AXC', 'Outra'), (5, 'ABD', 'Mais uma'), (6, 'BCD', 'Segunda letra'),
  (7, 'DIRF', 'Imposto Retido'), (8, 'ADC', 'Adicional');
CREATE TABLE NUMERO(CODIGO VARCHAR(10) PRIMARY KEY);
INSERT INTO NUMERO(CODIGO) SELECT 'N' || lpad(I::text, 3, '0') FROM generate_series(1, 250) AS I;
)SQL";

// The pick-list tests' database on the engine of the row, opened as the program's session.
class LovTestDatabase : public TestDatabase {
public:
    LovTestDatabase()
        : TestDatabase(QStringLiteral("KALMOR"), QStringLiteral("secret"),
                       {QString::fromUtf8(kLovTestSchema), QString::fromUtf8(kLovPostgresSchema)})
    {
        auto session = std::make_unique<db::Session>();
        auto database = open(session.get());
        setOraSession(std::move(session));
        setOraDatabase(std::move(database));
    }
    ~LovTestDatabase() { releaseOraSession(); }
};

} // namespace kalmor::test
