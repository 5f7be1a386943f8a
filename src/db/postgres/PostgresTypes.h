#pragma once
// Type oids of the server's built-in types (the server's pg_type catalogue; fixed across
// versions), as libpq reports a column's type and takes a parameter's.

namespace kalmor::db::postgres {

enum TypeOid : unsigned int {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kTid = 27, kXid = 28,
    kFloat4 = 700, kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

} // namespace kalmor::db::postgres
