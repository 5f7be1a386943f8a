#pragma once
// A shared library loaded the first time the program needs it rather than when the
// program starts. The PostgreSQL client and the directory client bring some twenty
// libraries with them (TLS, Kerberos, SASL); loading and binding those is a good part of
// the start of a program that, on its own SQLite database, may never call them.
//
// The program defines the library's functions it calls under the library's own names
// (KALMOR_CALL_ON_DEMAND below), so the code that calls them reads as for a linked
// library. Each definition finds its function on its first call. A missing library
// ends the program there, so the places that can be the first use (opening a
// connection, a bind) call load() first and turn a failure into a message.

#include <QString>

#include <mutex>

namespace kalmor {

class LibraryOnDemand {
public:
    using Function = void (*)();

    // fileName: the name the run-time loader knows the library by ("libpq.so.5"); a
    // string that lasts as long as the object.
    constexpr explicit LibraryOnDemand(const char* fileName) : m_fileName(fileName) {}

    LibraryOnDemand(const LibraryOnDemand&) = delete;
    LibraryOnDemand& operator=(const LibraryOnDemand&) = delete;

    // True once the library is loaded; otherwise false, with why in the loader's words.
    // Only the first call tries; any thread may call.
    bool load(QString* why = nullptr);

    // The function called name, loading the library first. A library that does not
    // load or lacks the function (not the one the program was built with) ends the
    // program with the loader's message.
    Function function(const char* name);

private:
    // The system loader itself rather than QLibrary: its calls may come from any thread
    // at once, and the name given is the exact file name, never a pattern to complete.
    const char* m_fileName;
    std::once_flag m_tried;
    void* m_handle = nullptr;
    QString m_why;
};

} // namespace kalmor

// Defines Name, a function of the library `library` (a LibraryOnDemand), with its
// declared result and parameters; the call goes to the library's function, found once.
// Parameters is the parenthesised parameter list, Arguments the same names in
// parentheses. The declaration must be in scope: a definition that does not match it
// does not compile.
#define KALMOR_CALL_ON_DEMAND(library, Result, Name, Parameters, Arguments)                          \
    Result Name Parameters                                                                            \
    {                                                                                                 \
        static const auto target = reinterpret_cast<decltype(&Name)>((library).function(#Name));    \
        return target Arguments;                                                                      \
    }
