// The three databases the round trip loads scripts into, as test parameters: their dialect,
// their name in test names and messages, and a schema of a test's own.
#pragma once

#include <unistd.h>

#include <ostream>
#include <string>

namespace sw::roundtrip {

enum class Engine { Sqlite, Postgresql, Mariadb };

inline std::string dialectOf(Engine engine)
{
    switch (engine) {
    case Engine::Sqlite:
        return "sqlite";
    case Engine::Postgresql:
        return "postgresql";
    case Engine::Mariadb:
        return "mysql";
    }
    return "";
}

inline std::string engineName(Engine engine)
{
    return engine == Engine::Mariadb ? "mariadb" : dialectOf(engine);
}

// Why a test of `engine` is skipped.
inline std::string noServer(Engine engine)
{
    return "no " + engineName(engine) + " server: tools/test.sh starts one for the tests";
}

inline void PrintTo(Engine engine, std::ostream* out)
{
    *out << engineName(engine);
}

// A schema (PostgreSQL) or database (MariaDB) name of a test's own, apart from other runs'.
inline std::string schemaName(const std::string& test)
{
    return "sw_" + test + "_" + std::to_string(getpid());
}

// A text in single quotes for the shell.
inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command that loads the script at `script` through psql into `schema` of the database
// `connection` names, stopping at the first error.
inline std::string psqlCommand(const std::string& connection, const std::string& schema,
                               const std::string& script)
{
    return "PGOPTIONS=" + shellQuoted("-c search_path=" + schema + " -c client_min_messages=warning") +
           " psql -X -q -v ON_ERROR_STOP=1 -d " + shellQuoted(connection) + " -f " + shellQuoted(script);
}

} // namespace sw::roundtrip
