/*
 * Fills an empty database, either an SQLite file or a PostgreSQL server, with demonstration data.
 * The data covers suite users in different login states, persons and establishments with computed
 * CNPJ numbers, suppliers, fiscal obligations, links with already generated obligations, a banner
 * and extra revisions. seedDemoData checks the size and password, opens the engine that
 * isServerAddress selects, and runs the template seedInto, whose statements differ between engines
 * only through EngineSql. seedInto writes everything in one transaction that TransactionGuard
 * rolls back if any step throws, and it refuses to run when the core tables already hold rows.
 * countRows afterwards reopens the target and counts the tables.
 */
#include "admin/DemoData.h"

#include "admin/PostgresFile.h"
#include "admin/SqliteFile.h"
#include "admin/SuiteUsers.h"
#include "app/TextScramble.h"
#include "db/TransactionGuard.h"
#include "util/VbError.h"

#include <QDate>

#include <array>

namespace kalmor::admin {

namespace {

// Each Establishment points into the static kCities array, so these strings outlive every row
// built from them.
struct City {
    const char* name;
    const char* uf;
};

// Where the company has establishments; the first is the head office's city.
constexpr std::array<City, 20> kCities{{
    {"São Paulo", "SP"}, {"Campinas", "SP"}, {"Rio de Janeiro", "RJ"}, {"Belo Horizonte", "MG"},
    {"Curitiba", "PR"}, {"Porto Alegre", "RS"}, {"Salvador", "BA"}, {"Recife", "PE"},
    {"Fortaleza", "CE"}, {"Goiânia", "GO"}, {"Manaus", "AM"}, {"Florianópolis", "SC"},
    {"Vitória", "ES"}, {"Belém", "PA"}, {"Joinville", "SC"}, {"Ribeirão Preto", "SP"},
    {"Uberlândia", "MG"}, {"Londrina", "PR"}, {"Caxias do Sul", "RS"}, {"Sorocaba", "SP"},
}};

// The two one-letter codes are bound as one-character strings to ESFERA and PERIODICIDADE.
struct Obligation {
    const char* sigla;
    const char* titulo;
    char esfera;        // F federal, E estadual, M municipal
    char periodicidade; // M mensal, T trimestral, S semestral, A anual, E eventual
};

// Brazilian fiscal obligations, by the codes companies know them by.
constexpr std::array<Obligation, 44> kObligations{{
    {"EFD-ICMS-IPI", "Escrituração Fiscal Digital ICMS/IPI (SPED Fiscal)", 'E', 'M'},
    {"EFD-CONTRIB", "Escrituração Fiscal Digital das Contribuições (PIS/COFINS)", 'F', 'M'},
    {"ECD", "Escrituração Contábil Digital", 'F', 'A'},
    {"ECF", "Escrituração Contábil Fiscal", 'F', 'A'},
    {"DCTF", "Declaração de Débitos e Créditos Tributários Federais", 'F', 'M'},
    {"DCTFWEB", "Declaração de Débitos e Créditos Tributários Federais Previdenciários e de Outras Entidades e Fundos", 'F', 'M'},
    {"EFD-REINF", "Escrituração Fiscal Digital de Retenções e Outras Informações Fiscais", 'F', 'M'},
    {"ESOCIAL", "Sistema de Escrituração Digital das Obrigações Fiscais, Previdenciárias e Trabalhistas", 'F', 'M'},
    {"DIRF", "Declaração do Imposto sobre a Renda Retido na Fonte", 'F', 'A'},
    {"DESTDA", "Declaração de Substituição Tributária, Diferencial de Alíquota e Antecipação", 'E', 'M'},
    {"GIA-SP", "Guia de Informação e Apuração do ICMS - São Paulo", 'E', 'M'},
    {"GIA-ST", "Guia Nacional de Informação e Apuração do ICMS Substituição Tributária", 'E', 'M'},
    {"GIA-RS", "Guia de Informação e Apuração do ICMS - Rio Grande do Sul", 'E', 'M'},
    {"DAPI-MG", "Declaração de Apuração e Informação do ICMS - Minas Gerais", 'E', 'M'},
    {"DIME-SC", "Declaração do ICMS e do Movimento Econômico - Santa Catarina", 'E', 'M'},
    {"DMA-BA", "Declaração e Apuração Mensal do ICMS - Bahia", 'E', 'M'},
    {"DECLAN-RJ", "Declaração Anual para o Índice de Participação dos Municípios - Rio de Janeiro", 'E', 'A'},
    {"DIPAM-B", "Declaração para o Índice de Participação dos Municípios - São Paulo", 'E', 'A'},
    {"SINTEGRA", "Sistema Integrado de Informações sobre Operações Interestaduais com Mercadorias e Serviços", 'E', 'M'},
    {"PGDAS-D", "Programa Gerador do Documento de Arrecadação do Simples Nacional - Declaratório", 'F', 'M'},
    {"DEFIS", "Declaração de Informações Socioeconômicas e Fiscais", 'F', 'A'},
    {"DASN-SIMEI", "Declaração Anual do Simples Nacional do Microempreendedor Individual", 'F', 'A'},
    {"PER-DCOMP", "Pedido Eletrônico de Restituição, Ressarcimento ou Reembolso e Declaração de Compensação", 'F', 'E'},
    {"DIMOB", "Declaração de Informações sobre Atividades Imobiliárias", 'F', 'A'},
    {"DMED", "Declaração de Serviços Médicos e de Saúde", 'F', 'A'},
    {"DOI", "Declaração sobre Operações Imobiliárias", 'F', 'M'},
    {"DECRED", "Declaração de Operações com Cartões de Crédito", 'F', 'S'},
    {"E-FINANCEIRA", "Declaração de Informações sobre Operações Financeiras", 'F', 'S'},
    {"DEREX", "Declaração sobre a Utilização dos Recursos em Moeda Estrangeira Decorrentes de Exportações", 'F', 'A'},
    {"DITR", "Declaração do Imposto sobre a Propriedade Territorial Rural", 'F', 'A'},
    {"DME", "Declaração de Operações Liquidadas com Moeda em Espécie", 'F', 'M'},
    {"DIRBI", "Declaração de Incentivos, Renúncias, Benefícios e Imunidades de Natureza Tributária", 'F', 'M'},
    {"RAIS", "Relação Anual de Informações Sociais", 'F', 'A'},
    {"CAGED", "Cadastro Geral de Empregados e Desempregados", 'F', 'M'},
    {"GFIP", "Guia de Recolhimento do FGTS e de Informações à Previdência Social", 'F', 'M'},
    {"FGTS-DIGITAL", "Guia do FGTS Digital", 'F', 'M'},
    {"DCP", "Demonstrativo do Crédito Presumido do IPI", 'F', 'T'},
    {"DARF-IRPJ", "Apuração e Recolhimento do IRPJ e da CSLL - Lucro Real Trimestral", 'F', 'T'},
    {"NFTS-SP", "Declaração de Notas Fiscais de Tomadores de Serviços - São Paulo", 'M', 'M'},
    {"DES-BH", "Declaração Eletrônica de Serviços - Belo Horizonte", 'M', 'M'},
    {"ISS-RJ", "Declaração do ISS - Nota Carioca - Rio de Janeiro", 'M', 'M'},
    {"ISS-CURITIBA", "Declaração Mensal do ISS - Curitiba", 'M', 'M'},
    {"ISS-POA", "Declaração Mensal do ISS - Porto Alegre", 'M', 'M'},
    {"ISS-SALVADOR", "Declaração Mensal de Serviços - Salvador", 'M', 'M'},
}};

// The demo users, one for each state an account can be in at the login (the limits are
// those of the default policy: 90 days of inactivity, passwords valid 90 days, a warning
// from 10 days before expiry).
struct DemoUser {
    const char* code;
    const char* name;
    bool passwordActive = true;
    int lastLoginDaysAgo = 0;
    int passwordDaysAgo = 0;
    bool active = true;
    bool directory = false;   // logs in through the network directory
};
// Initializers are positional in member order. For example, EXPIRADO last logged in 1 day ago with
// a password set 95 days ago, and BLOQUEADO has active false, which is stored with 4 wrong
// attempts.
constexpr std::array<DemoUser, 8> kUsers{{
    {"DEMO", "Usuário de Demonstração"},
    {"GESTOR", "Gestora Fiscal São Paulo"},
    {"NOVATO", "Analista em Treinamento", false},
    {"EXPIRADO", "Senha vencida há 5 dias", true, 1, 95},
    {"AVISO", "Senha vence em 5 dias", true, 1, 85},
    {"INATIVO", "Sem acesso há 120 dias", true, 120, 30},
    {"BLOQUEADO", "Desativado por tentativas erradas", true, 2, 10, false},
    {"ANA", "Ana Diretório (login pela rede)", true, 0, 0, true, true},
}};

// Users granted the first ten establishments only.
bool grantedFirstTen(const DemoUser& u) { return qstrcmp(u.code, "DEMO") != 0 && qstrcmp(u.code, "GESTOR") != 0; }

// A CNPJ with its two check digits, formatted 00.000.000/0000-00.
QString cnpj(qint64 root, int branch)
{
    // The code is an 8-digit root followed by a 4-digit branch, both zero-padded. Two check digits
    // are then appended.
    QString digits = QStringLiteral("%1%2").arg(root, 8, 10, QChar(u'0')).arg(branch, 4, 10, QChar(u'0'));
    // The first round computes a check digit over 12 digits. The second round runs over 13 digits,
    // which include the first check digit.
    for (int round = 0; round < 2; ++round) {
        const int n = int(digits.size());
        int sum = 0;
        for (int k = 0; k < n; ++k) {
            // Weights run 2 to 9 from the rightmost digit and then start again at 2. With 12
            // digits, the leftmost (k=0) gets 2+(11%8)=5 and the rightmost gets 2.
            const int weight = 2 + (n - 1 - k) % 8;
            sum += digits.at(k).digitValue() * weight;
        }
        const int rest = sum % 11;
        // A remainder of 0 or 1 gives digit 0; otherwise the digit is 11 minus the remainder. For
        // example, a sum of 100 leaves 1 and gives 0, and a sum of 105 leaves 6 and gives 5.
        digits += QString::number(rest < 2 ? 0 : 11 - rest);
    }
    // The 14 digits are split 2, 3, 3, 4 and 2 into the dotted, slashed and dashed form.
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

// This keeps the branch within the four digits of the CNPJ. Rows 1 to 9999 are company 0, and row
// 10000 starts company 1 at branch 1.
constexpr int kBranchesPerCompany = 9999;

struct Establishment {
    QString code;
    int company = 0;
    int branch = 0;
    const City* city = nullptr;
    bool isEstablishment = true;
};

// i counts from 1. For i=1 the result is company 0, branch 1, in the head office's city. For i=3
// the city index is 21%20=1, and the code becomes the UF followed by "000003". Because i is
// unique, codes are unique; i=10000 gives company 1, branch 1.
Establishment establishment(int i)
{
    Establishment e;
    e.company = (i - 1) / kBranchesPerCompany;
    e.branch = (i - 1) % kBranchesPerCompany + 1;
    e.city = i == 1 ? &kCities[0] : &kCities[size_t((i * 7) % int(kCities.size()))];
    e.code = QString::fromLatin1(e.city->uf) + QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
    // Every 25th row is a warehouse kept in the table but not an establishment.
    e.isEstablishment = i % 25 != 0;
    return e;
}

// Company 0 gets the head-office name. Company 1 gets "Regional 2", since the number shown is
// company + 1.
QString companyName(int company)
{
    return company == 0 ? QStringLiteral("Aurora Alimentos e Distribuição S.A.")
                        : QStringLiteral("Aurora Alimentos Regional %1 Ltda.").arg(company + 1);
}

template <typename File>
void requireEmpty(File& file)
{
    // Any row in these four tables aborts the load before anything is written. TVK_USUARIO is not
    // checked because users that already exist are skipped below.
    for (const char* table : {"COR_PESSOA", "COR_ESTABELECIMENTO", "OBR_OBRIGACAO_FISCAL", "OBR_OBR_EST"}) {
        if (file.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong() > 0)
            throw VbError(VbErr::Automation,
                          QStringLiteral("O banco já contém dados (%1); use um banco novo").arg(QLatin1String(table)));
    }
}

// What differs between the engines in the statements of the load.
struct EngineSql {
    QString begin;               // a transaction that holds the writes
    QString daysAgo;             // the current date and time less the days of parameter %1
    QString keepSequenceAbove;   // OBR_SEQ_GERAL hands out keys above ?1 from now on
};

// On SQLite the sequence is a row of ORA_SEQUENCES. max() keeps a higher LAST_VALUE that is
// already there. BEGIN IMMEDIATE takes the write lock at the start of the transaction.
const EngineSql kSqliteSql{
    QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("datetime('now', 'localtime', '-' || %1 || ' days')"),
    QStringLiteral("UPDATE ORA_SEQUENCES SET LAST_VALUE = max(LAST_VALUE, ?1) WHERE NAME = 'OBR_SEQ_GERAL'")};
// On PostgreSQL, setval moves the sequence to the greater of the given key and its current
// last_value, so it never moves backwards.
const EngineSql kPostgresSql{
    QStringLiteral("BEGIN"), QStringLiteral("(LOCALTIMESTAMP(0) - CAST(%1 AS integer) * INTERVAL '1 day')"),
    QStringLiteral("SELECT setval('obr_seq_geral', greatest(CAST(?1 AS bigint), "
                   "(SELECT last_value FROM obr_seq_geral)))")};

template <typename File>
void seedInto(File& file, const SeedSize& size, const QString& sentPassword, const EngineSql& sql);

} // namespace

// The check ignores case for both schemes. Anything else, including a relative path, is treated as
// an SQLite file.
bool isServerAddress(const QString& target)
{
    return target.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Codes are returned in kUsers order.
QStringList demoUserCodes()
{
    QStringList codes;
    for (const DemoUser& u : kUsers)
        codes << QString::fromLatin1(u.code);
    return codes;
}

SeedCounts seedDemoData(const QString& path, const SeedSize& size, const QString& userPassword)
{
    if (size.establishments < 1 || size.establishments > kMaxEstablishments)
        throw VbError(VbErr::Automation, QStringLiteral("Quantidade de estabelecimentos fora do limite (1 a %1)")
                                             .arg(kMaxEstablishments));
    if (size.obligations < 1 || size.obligations > kMaxObligations)
        throw VbError(VbErr::Automation, QStringLiteral("Quantidade de obrigações fora do limite (1 a %1)")
                                             .arg(kMaxObligations));
    if (userPassword.isEmpty())
        throw VbError(VbErr::Automation, QStringLiteral("Senha dos usuários de demonstração não informada"));

    // The stored form of the password is produced for this target by passwordAsSent before any
    // connection is opened.
    const QString sentPassword = passwordAsSent(path, userPassword);
    if (isServerAddress(path)) {
        PostgresFile file(path);
        seedInto(file, size, sentPassword, kPostgresSql);
    } else {
        SqliteFile file(path);
        seedInto(file, size, sentPassword, kSqliteSql);
    }
    // The counts are taken through a new connection, after the connection used for seeding has
    // closed at the end of its block.
    return countRows(path);
}

namespace {

template <typename File>
void seedInto(File& file, const SeedSize& size, const QString& sentPassword, const EngineSql& sql)
{
    // If any later step throws, the guard issues ROLLBACK. It is dismissed only after COMMIT has
    // succeeded.
    file.exec(sql.begin);
    db::TransactionGuard transaction([&] { file.exec(QStringLiteral("ROLLBACK")); });
    // The check runs inside the transaction, so it sees the same state that the inserts write
    // into.
    requireEmpty(file);

    // Suite users first: the grants name them. A directory user's password is its code
    // in lower case, sent scrambled, as the directory login sends it.
    auto userExists = file.prepare(QStringLiteral("SELECT 1 FROM TVK_USUARIO WHERE USU_CODIGO = ?1"));
    // sql.daysAgo has ?4 substituted into it, so the number of days is bound as a parameter rather
    // than written into the SQL text.
    auto addUser = file.prepare(QStringLiteral(
        "INSERT INTO TVK_USUARIO (USU_CODIGO, NOME, SENHA, DH_ULTIMO_LOGIN, IND_SENHA_ATIVA, ATIVO_FLAG,"
        " NUM_TENTATIVA_ERRADA_LOGIN, IND_USA_AD) VALUES (?1, ?2, ?3, %1, ?5, ?6, ?7, ?8)")
                                   .arg(sql.daysAgo.arg(QStringLiteral("?4"))));
    auto datePassword = file.prepare(QStringLiteral(
        "UPDATE TVK_USUARIO_SENHA SET DH_INCLUSAO = %1 WHERE USU_CODIGO = ?1")
                                         .arg(sql.daysAgo.arg(QStringLiteral("?2"))));
    for (const DemoUser& u : kUsers) {
        const QString code = QString::fromLatin1(u.code);
        // The statement is reset so it can run again for the next code. An existing user is left
        // entirely unchanged, including its password and dates.
        const bool exists = userExists.bind(1, code).next();
        userExists.reset();
        if (exists)
            continue;
        addUser.bind(1, code)
            .bind(2, QString::fromUtf8(u.name))
            .bind(3, u.directory ? ScrambleText(code.toLower(), TextScramble::kPasswordSeed) : sentPassword)
            .bind(4, u.lastLoginDaysAgo)
            .bind(5, u.passwordActive ? QStringLiteral("S") : QStringLiteral("N"))
            .bind(6, u.active ? QStringLiteral("S") : QStringLiteral("N"))
            .bind(7, u.active ? 0 : 4)
            .bind(8, u.directory ? QStringLiteral("S") : QStringLiteral("N"));
        addUser.run();
        // This dates this user's TVK_USUARIO_SENHA row passwordDaysAgo days back. When no row
        // matches, the UPDATE changes nothing.
        datePassword.bind(1, code).bind(2, u.passwordDaysAgo);
        datePassword.run();
    }

    auto person = file.prepare(QStringLiteral(
        "INSERT INTO COR_PESSOA (PFJ_CODIGO, RAZAO_SOCIAL, MNEMONICO, IND_FISICA_JURIDICA, CPF_CGC)"
        " VALUES (?1, ?2, ?3, 'J', ?4)"));
    auto est = file.prepare(QStringLiteral(
        "INSERT INTO COR_ESTABELECIMENTO (EST_CODIGO, EMP_CODIGO, IND_ESTABELECIMENTO,"
        " IND_MATRIZ_FILIAL, CNPJ, INSCRICAO_ESTADUAL, MUNICIPIO, UF, DT_INICIO_ATIVIDADE)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    auto grant = file.prepare(QStringLiteral(
        "INSERT INTO COR_SEG_ESTABELECIMENTO (USU_CODIGO, EST_CODIGO) VALUES (?1, ?2)"));
    // Each establishment starts (i*37)%7000 days after this day; for example, i=2 starts 74 days
    // later.
    const QDate firstDay(2005, 1, 1);
    for (int i = 1; i <= size.establishments; ++i) {
        const Establishment e = establishment(i);
        const QString city = QString::fromUtf8(e.city->name);
        const QString mnemonic = i == 1 ? QStringLiteral("AURORA MATRIZ %1").arg(city.toUpper())
                               : e.isEstablishment
                                   ? QStringLiteral("AURORA %1 %2").arg(city.toUpper()).arg(e.branch, 4, 10, QChar(u'0'))
                                   : QStringLiteral("DEPÓSITO %1 %2").arg(city.toUpper()).arg(e.branch, 4, 10, QChar(u'0'));
        // The root grows by 1013 per company and the branch becomes the CNPJ branch, so each
        // establishment's CNPJ differs from the others.
        const QString document = cnpj(43215876 + qint64(e.company) * 1013, e.branch);
        person.bind(1, e.code).bind(2, companyName(e.company)).bind(3, mnemonic).bind(4, document);
        person.run();
        // The state registration is (i*7919+104729) mod 1000000000, padded to 9 digits; i=1 gives
        // "000112648". A branch of 1 marks the company's head office with 'M'.
        est.bind(1, e.code)
            .bind(2, QStringLiteral("EMP%1").arg(e.company + 1, 3, 10, QChar(u'0')))
            .bind(3, e.isEstablishment ? QStringLiteral("S") : QStringLiteral("N"))
            .bind(4, e.branch == 1 ? QStringLiteral("M") : QStringLiteral("F"))
            .bind(5, document)
            .bind(6, QStringLiteral("%1").arg((qint64(i) * 7919 + 104729) % 1000000000LL, 9, 10, QChar(u'0')))
            .bind(7, city)
            .bind(8, QString::fromLatin1(e.city->uf))
            .bind(9, firstDay.addDays((qint64(i) * 37) % 7000).toString(u"yyyy-MM-dd 00:00:00"));
        est.run();
        // Only real establishments get grants. DEMO gets all of them, GESTOR gets those in SP, and
        // the other users get rows 1 to 10, none of which is a warehouse. grantedFirstTen excludes
        // DEMO and GESTOR, so no pair is inserted twice.
        if (e.isEstablishment) {
            grant.bind(1, QStringLiteral("DEMO")).bind(2, e.code);
            grant.run();
            if (qstrcmp(e.city->uf, "SP") == 0) {
                grant.bind(1, QStringLiteral("GESTOR")).bind(2, e.code);
                grant.run();
            }
            for (const DemoUser& u : kUsers) {
                if (i <= 10 && grantedFirstTen(u)) {
                    grant.bind(1, QString::fromLatin1(u.code)).bind(2, e.code);
                    grant.run();
                }
            }
        }
    }

    // Persons that are not establishments: the company's suppliers.
    for (int k = 1; k <= 5; ++k) {
        // Five supplier persons, FORN0001 to FORN0005, each with branch-1 CNPJs. They have no
        // COR_ESTABELECIMENTO row.
        person.bind(1, QStringLiteral("FORN%1").arg(k, 4, 10, QChar(u'0')))
            .bind(2, QStringLiteral("Fornecedor de Embalagens %1 Ltda.").arg(k))
            .bind(3, QStringLiteral("FORNECEDOR %1").arg(k))
            .bind(4, cnpj(61190000 + k * 17, 1));
        person.run();
    }

    auto obligation = file.prepare(QStringLiteral(
        "INSERT INTO OBR_OBRIGACAO_FISCAL (ID, SIGLA, TITULO, ESFERA, PERIODICIDADE) VALUES (?1, ?2, ?3, ?4, ?5)"));
    const int real = int(kObligations.size());
    // IDs are j, written explicitly. With 50 obligations, rows 1 to 44 come from kObligations and
    // rows 45 to 50 become ISS-00001 to ISS-00006.
    for (int j = 1; j <= size.obligations; ++j) {
        if (j <= real) {
            const Obligation& o = kObligations[size_t(j - 1)];
            obligation.bind(1, j).bind(2, QString::fromLatin1(o.sigla)).bind(3, QString::fromUtf8(o.titulo))
                .bind(4, QString(QChar(o.esfera))).bind(5, QString(QChar(o.periodicidade)));
        } else {
            // Municipal service tax returns, one per further municipality.
            const int n = j - real;
            obligation.bind(1, j)
                .bind(2, QStringLiteral("ISS-%1").arg(n, 5, 10, QChar(u'0')))
                .bind(3, QStringLiteral("Declaração Mensal do ISS - Município %1").arg(n, 5, 10, QChar(u'0')))
                .bind(4, QStringLiteral("M"))
                .bind(5, QStringLiteral("M"));
        }
        obligation.run();
    }

    // Links: the head office has every obligation up to 250 (enough to page through
    // the list), each other establishment three of the common ones.
    auto link = file.prepare(QStringLiteral(
        "INSERT INTO OBR_OBR_EST (ID, EST_CODIGO, OBRFIS_ID, DT_INCLUSAO) VALUES (?1, ?2, ?3, '2026-01-02 08:00:00')"));
    auto generated = file.prepare(QStringLiteral(
        "INSERT INTO OBR_OBRIGACAO_GERADA (ID, OBR_EST_ID, PERIODO, DT_VENCIMENTO, SITUACAO) VALUES (?1, ?2, ?3, ?4, ?5)"));
    // One counter numbers both links and generated obligations. The sequence is later moved past
    // its final value so that keys taken from OBR_SEQ_GERAL afterwards do not collide with these.
    qint64 nextId = 0;
    // If fewer than 8 obligations exist, the common set shrinks; with 1 obligation, every
    // establishment gets a single link to obligation 1.
    const int common = std::min(size.obligations, 8);
    for (int i = 1; i <= size.establishments; ++i) {
        const Establishment e = establishment(i);
        if (!e.isEstablishment)
            continue;
        QList<int> chosen;
        if (i == 1) {
            for (int j = 1; j <= std::min(size.obligations, 250); ++j)
                chosen << j;
        } else {
            // Values k below common are distinct modulo common, so no obligation is chosen twice.
            // With common 8, i=2 gets 3, 4 and 5, and i=7 gets 8, 1 and 2.
            for (int k = 0; k < std::min(common, 3); ++k)
                chosen << (i + k) % common + 1;
        }
        int position = 0;
        for (int obr : chosen) {
            const qint64 linkId = ++nextId;
            link.bind(1, linkId).bind(2, e.code).bind(3, obr);
            link.run();
            // Obligations already generated for the first links of the head office
            // and of every tenth establishment: those links cannot be removed.
            if ((i == 1 && position < 20) || (i % 10 == 0 && position == 0)) {
                for (int month = 1; month <= 3; ++month) {
                    // The period is "MM/year" and falls due on the 20th of the following month.
                    // The first two months are stored as 'E' and the third as 'P'.
                    generated.bind(1, ++nextId)
                        .bind(2, linkId)
                        .bind(3, QStringLiteral("%1/2026").arg(month, 2, 10, QChar(u'0')))
                        .bind(4, QDate(2026, month + 1, 20).toString(u"yyyy-MM-dd 00:00:00"))
                        .bind(5, month < 3 ? QStringLiteral("E") : QStringLiteral("P"));
                    generated.run();
                }
            }
            ++position;
        }
    }
    // This runs only after every key has been assigned, so nextId holds the highest key used.
    auto sequence = file.prepare(sql.keepSequenceAbove);
    sequence.bind(1, nextId);
    sequence.run();

    // The validity window starts in the past and ends far ahead, so the banner shows whenever the
    // demo is run.
    file.exec(QStringLiteral(
        "INSERT INTO TVK_MENSAGEM_BANNER (DESCRICAO, DT_INICIO, DT_FIM) VALUES ("
        "'Ambiente de demonstração da Aurora Alimentos. Os dados são fictícios e podem ser "
        "alterados livremente.', '2020-01-01 00:00:00', '2099-12-31 00:00:00')"));
    // Revisions of the demo installation besides those the schema brings, so that the
    // about window's list of revisions has more than one row per module.
    file.exec(QStringLiteral(
        "INSERT INTO TVK_REVISAO (SIS_CODIGO, CODIGO, DATA, DESCRICAO, SP) VALUES "
        "('COR', '3.03.0002', '2026-01-20 00:00:00', 'Cadastro de pessoas e estabelecimentos', '0'), "
        "('OBR', '3.03.0006', '2026-04-06 00:00:00', 'Obrigações municipais da demonstração', '1'), "
        "('KALMOR', '3.03.0007', '2026-04-27 00:00:00', 'Lista de obrigações com filtro por sigla', '0')"));
    // If COMMIT throws, the guard has not yet been dismissed and still issues ROLLBACK.
    file.exec(QStringLiteral("COMMIT"));
    transaction.dismiss();
}

} // namespace


namespace {

template <typename File>
SeedCounts countIn(File& file)
{
    // Counts cover every row in each table, including users that existed before the seed and were
    // skipped.
    const auto count = [&file](const char* table) {
        return file.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    };
    SeedCounts c;
    c.persons = count("COR_PESSOA");
    c.establishments = count("COR_ESTABELECIMENTO");
    c.obligations = count("OBR_OBRIGACAO_FISCAL");
    c.links = count("OBR_OBR_EST");
    c.generated = count("OBR_OBRIGACAO_GERADA");
    c.grants = count("COR_SEG_ESTABELECIMENTO");
    c.users = count("TVK_USUARIO");
    return c;
}

} // namespace

// Opens its own connection, so it can also be called without seeding to count an existing
// database.
SeedCounts countRows(const QString& path)
{
    if (isServerAddress(path)) {
        PostgresFile file(path);
        return countIn(file);
    }
    SqliteFile file(path);
    return countIn(file);
}

} // namespace kalmor::admin
