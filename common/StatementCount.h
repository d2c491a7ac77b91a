#pragma once

#include <QtGlobal>

namespace wdx {

class Database;

// Statements a connection has sent so far (transaction control included), for tests and
// benchmarks that compare how many a piece of work needs.
qint64 statementCount(const Database& db);

} // namespace wdx
