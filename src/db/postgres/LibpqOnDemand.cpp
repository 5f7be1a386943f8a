/*
 * Loads libpq at run time through one LibraryOnDemand object and defines, with C linkage, the
 * libpq functions the program calls, each handing its arguments on to the library's own. loadLibpq
 * and requireLibpq are the two ways into that load: the first reports a failure as text, the
 * second as a PostgresError. Both work on the single libpq object in the unnamed namespace, which
 * the using-declaration brings into the global scope for the extern "C" block. Callers ask one of
 * the two before their first libpq call, so that a missing library shows as an error message.
 */
#include "db/postgres/LibpqOnDemand.h"

#include "db/postgres/PostgresError.h"
#include "platform/LibraryOnDemand.h"

#include <libpq-fe.h>

namespace kalmor::db::postgres {

namespace {

// The file name comes from the libpq the build found (its SONAME).
constinit LibraryOnDemand libpq(KALMOR_LIBPQ_SONAME);

} // namespace

// Passes why straight to the loader, which fills it only when the load fails; the result is the
// loader's own answer.
bool loadLibpq(QString* why) { return libpq.load(why); }

// Gives callers that cannot carry a failure flag (constructors, static helpers) an exception
// instead. The PostgresError carries an empty first text and the loader's reason as the second.
void requireLibpq()
{
    // The if-with-initializer keeps why local to the check; it is read only on the failing branch,
    // where it holds the loader's words.
    if (QString why; !loadLibpq(&why))
        throw PostgresError(QString(), why);
}

} // namespace kalmor::db::postgres

using kalmor::db::postgres::libpq;

// The functions of libpq the program calls, each going to libpq's own.
extern "C" {
// Each entry gives the library object, the return type, the parameter list as libpq-fe.h declares
// it, and the arguments passed on in the same order. PostgresAdmin and PostgresConnection call
// these names (PQexec, PQstatus and the rest) as plain libpq functions, so a call to a libpq
// function not listed here has no definition in this block.
KALMOR_CALL_ON_DEMAND(libpq, int, PQbackendPID, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, void, PQclear, (PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQcmdStatus, (PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQcmdTuples, (PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, PGconn*, PQconnectdbParams,
                      (const char* const* keywords, const char* const* values, int expand_dbname),
                      (keywords, values, expand_dbname))
KALMOR_CALL_ON_DEMAND(libpq, void, PQconninfoFree, (PQconninfoOption* connOptions), (connOptions))
KALMOR_CALL_ON_DEMAND(libpq, PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg),
                      (conninfo, errmsg))
KALMOR_CALL_ON_DEMAND(libpq, int, PQconsumeInput, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQencryptPasswordConn,
                      (PGconn* conn, const char* passwd, const char* user, const char* algorithm),
                      (conn, passwd, user, algorithm))
KALMOR_CALL_ON_DEMAND(libpq, int, PQenterPipelineMode, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQerrorMessage, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQescapeIdentifier, (PGconn* conn, const char* str, size_t len),
                      (conn, str, len))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQescapeLiteral, (PGconn* conn, const char* str, size_t len),
                      (conn, str, len))
KALMOR_CALL_ON_DEMAND(libpq, PGresult*, PQexec, (PGconn* conn, const char* query), (conn, query))
KALMOR_CALL_ON_DEMAND(libpq, PGresult*, PQexecParams,
                      (PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat),
                      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
KALMOR_CALL_ON_DEMAND(libpq, PGresult*, PQexecPrepared,
                      (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                       const int* paramLengths, const int* paramFormats, int resultFormat),
                      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
KALMOR_CALL_ON_DEMAND(libpq, int, PQexitPipelineMode, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, void, PQfinish, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
KALMOR_CALL_ON_DEMAND(libpq, void, PQfreemem, (void* ptr), (ptr))
KALMOR_CALL_ON_DEMAND(libpq, Oid, PQftable, (const PGresult* res, int field_num), (res, field_num))
KALMOR_CALL_ON_DEMAND(libpq, int, PQftablecol, (const PGresult* res, int field_num), (res, field_num))
KALMOR_CALL_ON_DEMAND(libpq, Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
KALMOR_CALL_ON_DEMAND(libpq, PGresult*, PQgetResult, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, int, PQgetisnull, (const PGresult* res, int tup_num, int field_num),
                      (res, tup_num, field_num))
KALMOR_CALL_ON_DEMAND(libpq, int, PQgetlength, (const PGresult* res, int tup_num, int field_num),
                      (res, tup_num, field_num))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num),
                      (res, tup_num, field_num))
KALMOR_CALL_ON_DEMAND(libpq, PGresult*, PQmakeEmptyPGresult, (PGconn* conn, ExecStatusType status),
                      (conn, status))
KALMOR_CALL_ON_DEMAND(libpq, int, PQnfields, (const PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, int, PQntuples, (const PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, PGpipelineStatus, PQpipelineStatus, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, int, PQpipelineSync, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
KALMOR_CALL_ON_DEMAND(libpq, char*, PQresultErrorMessage, (const PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, ExecStatusType, PQresultStatus, (const PGresult* res), (res))
KALMOR_CALL_ON_DEMAND(libpq, int, PQsendPrepare,
                      (PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                      (conn, stmtName, query, nParams, paramTypes))
KALMOR_CALL_ON_DEMAND(libpq, int, PQsendQueryParams,
                      (PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat),
                      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
KALMOR_CALL_ON_DEMAND(libpq, int, PQsendQueryPrepared,
                      (PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                       const int* paramLengths, const int* paramFormats, int resultFormat),
                      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
KALMOR_CALL_ON_DEMAND(libpq, int, PQsetSingleRowMode, (PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, int, PQsocket, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, ConnStatusType, PQstatus, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
KALMOR_CALL_ON_DEMAND(libpq, unsigned char*, PQunescapeBytea, (const unsigned char* strtext, size_t* retbuflen),
                      (strtext, retbuflen))
}
