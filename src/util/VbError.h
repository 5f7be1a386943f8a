#pragma once
// Run-time failures of the program: a C++ exception carrying the numbered error a
// routine raised (the numbering every handler and error report of the suite relies on).

#include <QString>
#include <exception>

namespace kalmor {

// Well-known error numbers.
namespace VbErr {
inline constexpr qint32 InvalidArgument = 5;
inline constexpr qint32 Overflow = 6;
inline constexpr qint32 OutOfMemory = 7;
inline constexpr qint32 SubscriptOutOfRange = 9;
inline constexpr qint32 TypeMismatch = 13;
inline constexpr qint32 BadFileName = 52;
inline constexpr qint32 DeviceUnavailable = 68;
inline constexpr qint32 DiskNotReady = 71;
inline constexpr qint32 PathFileAccess = 75;
inline constexpr qint32 PathNotFound = 76;
inline constexpr qint32 ObjectNotSet = 91;
inline constexpr qint32 InvalidUseOfNull = 94;
inline constexpr qint32 InvalidPropertyIndex = 381;
inline constexpr qint32 PropertyNotFound = 422;   // control has no such property
inline constexpr qint32 CannotCreateObject = 429;
inline constexpr qint32 NoSuchMember = 438;       // object has no such property or method
inline constexpr qint32 Automation = 440;         // database objects failure
inline constexpr qint32 ArgumentNotOptional = 449; // record in edit
inline constexpr qint32 AlreadyReported = 32767;  // failure shown already; stay silent
}

class VbError : public std::exception {
public:
    // The error with the standard description of its number (see RuntimeErrorText.h).
    explicit VbError(qint32 number);
    // The error with a description of its own (a server's message, a routine's text).
    VbError(qint32 number, QString description);

    // The standard description followed by what was involved, in brackets:
    // withDetail(429, "frmldLOV") reads "O componente ActiveX não pode criar o objeto (frmldLOV)".
    static VbError withDetail(qint32 number, const QString& detail);

    qint32 number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The error in flight inside a catch block, whatever its C++ type: a VbError as it
    // is, an exhausted memory as error 7, another std::exception as error 440 (automation)
    // with its message as the detail, anything else as error 440. Call only from a catch
    // block; rethrows ProgramEnded untouched.
    static VbError fromCurrentException();

private:
    qint32 m_number;
    QString m_description;
    QByteArray m_what;
};

// The empty "no error pending" value used where a routine reports only when something failed.
inline VbError noError() { return VbError(0, QString()); }

} // namespace kalmor
