/*
 * Derives and checks password hashes with OpenSSL's PBKDF2-HMAC-SHA256. HashPasswordDigest draws a
 * fresh salt and returns key, salt and kind as text. CheckPasswordDigest reads the iteration count
 * back from the kind, derives the key again from the sent digest, and compares the two in constant
 * time. A stored plain digest of 32 hex digits is compared directly and answered YesPlain. Both
 * paths pass the client's digest through NormalDigest, so the case or surrounding spaces of a hex
 * digest never change the key.
 */
#include "PasswordHash.h"

#include "Database.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace fleet::db {

namespace {

// A 16-byte salt is stored as 32 hex digits, and the 32-byte key as 64.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QLatin1StringView kKindPrefix("PBKDF2-SHA256:");

// Iteration counts outside this range are not ours; refusing them keeps a damaged row
// from stalling a sign-in.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

// Always answers kKeyBytes bytes, or throws when OpenSSL reports a failure.
QByteArray Derive(const QByteArray& digest, const QByteArray& salt, int iterations) {
    QByteArray key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(digest.constData(), int(digest.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw DbError(QStringLiteral("password hash failed"));
    return key;
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // The sizes are compared first. CRYPTO_memcmp then takes the same time wherever the first
    // difference lies.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

// An empty text counts as hex, so callers must check emptiness or length themselves.
bool IsHex(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

} // namespace

StoredPassword HashPasswordDigest(const QString& digest) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw DbError(QStringLiteral("no random bytes for the password salt"));
    const QByteArray key = Derive(NormalDigest(digest).toUtf8(), salt, kPasswordHashIterations);
    return {QString::fromLatin1(key.toHex()), QString::fromLatin1(salt.toHex()),
            kKindPrefix + QString::number(kPasswordHashIterations)};
}

bool IsPlainDigest(const QString& pass) {
    return pass.size() == 32 && IsHex(pass);
}

QString NormalDigest(const QString& digest) {
    const QString trimmed = digest.trimmed();
    // Only a hex digest is trimmed and lowered, e.g. ' ABC…' of 32 hex digits becomes 'abc…'. Any
    // other text is kept exactly, spaces included.
    return IsPlainDigest(trimmed) ? trimmed.toLower() : digest;
}

PasswordMatch CheckPasswordDigest(const QString& sent, const StoredPassword& stored) {
    const QString digest = NormalDigest(sent);
    const QString pass = stored.pass.trimmed();
    // Rows written by the reset hold the digest itself. Both sides are lowered before comparing,
    // so either case written there matches.
    if (IsPlainDigest(pass)) {
        // The client's digest is lowercase; the reset statement may be typed either way.
        return SameBytes(pass.toLower().toLatin1(), digest.trimmed().toLower().toUtf8())
                   ? PasswordMatch::YesPlain
                   : PasswordMatch::No;
    }
    const QString kind = stored.hashKind.trimmed();
    if (!kind.startsWith(kKindPrefix, Qt::CaseInsensitive)) return PasswordMatch::No;
    bool ok = false;
    const int iterations = kind.mid(kKindPrefix.size()).toInt(&ok);
    // Reads the count after the prefix, e.g. 'PBKDF2-SHA256:600000' gives 600000. A missing or
    // out-of-range count fails before any derivation is spent on it.
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations) return PasswordMatch::No;
    const QString salt = stored.salt.trimmed();
    // The stored key must be exactly 64 hex digits, and the salt nonempty hex, before deriving.
    if (salt.isEmpty() || !IsHex(salt) || !IsHex(pass) || pass.size() != kKeyBytes * 2)
        return PasswordMatch::No;
    const QByteArray key =
        Derive(digest.toUtf8(), QByteArray::fromHex(salt.toLatin1()), iterations);
    return SameBytes(key, QByteArray::fromHex(pass.toLatin1())) ? PasswordMatch::Yes
                                                                : PasswordMatch::No;
}

} // namespace fleet::db
