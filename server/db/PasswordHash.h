#pragma once
// How TLogin keeps passwords: never the client's digest itself, but a salted slow hash of
// it (PBKDF2-HMAC-SHA256). A plain 32-digit digest written by the password-reset statement
// is still accepted, once, and the sign-in that accepts it replaces it by the hashed form.

#include <QString>

namespace fleet::db {

/// The three TLogin columns that hold a password.
struct StoredPassword {
    QString pass;     // TLogin.Pass: the derived key as lowercase hex (64 digits)
    QString salt;     // TLogin.Salt: random bytes as lowercase hex
    QString hashKind; // TLogin.HashKind: "PBKDF2-SHA256:<iterations>"
};

/// Iterations of new hashes; stored with each hash, so raising it later keeps old rows valid.
inline constexpr int kPasswordHashIterations = 600000;

/// A client's digest as it is compared and hashed: a 32-digit hex digest in lower case (as
/// the client makes it), anything else as sent.
QString NormalDigest(const QString& digest);

/// A fresh salted hash of a client's password digest (its NormalDigest). Throws DbError when the
/// system gives no random bytes.
StoredPassword HashPasswordDigest(const QString& digest);

/// True for a digest stored as it came: exactly 32 hexadecimal digits. A hashed password
/// never has that form, so the reset is told by the form alone.
bool IsPlainDigest(const QString& pass);

enum class PasswordMatch {
    No,
    Yes,      // matches the salted hash
    YesPlain, // matches a plain digest: the caller should store the hashed form now
};

/// Compares a client's digest with the stored columns in constant time.
PasswordMatch CheckPasswordDigest(const QString& digest, const StoredPassword& stored);

} // namespace fleet::db
