// ImportReference.h: what the exchange benchmarks that fill a table share: the process's CPU clock,
// the median of a side's rounds, and the reference, SQLite reading a tab-separated text file into an
// in-memory table as its shell's import does (each line split at its TABs, the fields bound as text
// to one prepared INSERT, all in one transaction, the columns' types converting the numbers).
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace kx {

inline double ProcessCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

// The lines of the file at Path, Columns fields each, into table t.
inline void SqliteImportFile(sqlite3* Db, const std::string& Path, int Columns) {
    FILE* F = std::fopen(Path.c_str(), "rb");
    if (F == nullptr) {
        return;
    }
    std::string Sql = "INSERT INTO t VALUES(?";
    for (int C = 1; C < Columns; ++C) {
        Sql += ",?";
    }
    Sql += ")";
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Insert, nullptr);
    sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    char* Line = nullptr;
    std::size_t Capacity = 0;
    ssize_t Length = 0;
    while ((Length = ::getline(&Line, &Capacity, F)) > 0) {
        while (Length > 0 && (Line[Length - 1] == '\n' || Line[Length - 1] == '\r')) {
            --Length;
        }
        char* Field = Line;
        char* End = Line + Length;
        for (int C = 1; C <= Columns; ++C) {
            char* Tab = static_cast<char*>(std::memchr(Field, '\t', static_cast<std::size_t>(End - Field)));
            char* FieldEnd = Tab != nullptr ? Tab : End;
            sqlite3_bind_text(Insert, C, Field, static_cast<int>(FieldEnd - Field), SQLITE_STATIC);
            Field = Tab != nullptr ? Tab + 1 : End;
        }
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    std::free(Line);
    sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(Insert);
    std::fclose(F);
}

inline int SqliteRowCount(sqlite3* Db) {
    sqlite3_stmt* Count = nullptr;
    sqlite3_prepare_v2(Db, "SELECT COUNT(*) FROM t", -1, &Count, nullptr);
    const int Result = sqlite3_step(Count) == SQLITE_ROW ? sqlite3_column_int(Count, 0) : -1;
    sqlite3_finalize(Count);
    return Result;
}

} // namespace kx
