/*
 * Turns passwords into Argon2id hash text and checks them with libsodium. Every public call runs
 * initOnce first. Each UTF-8 copy of a password lives in a Secret, so its bytes are zeroed when
 * the call returns. verify and verifyNothing both do one real check, so a login for an unknown
 * user costs about as much as one for a known user.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace wdx::PasswordHash {

namespace {

void initOnce()
{
    // The lambda runs on the first call only. If sodium_init throws, the static is left
    // uninitialised and the next call tries again.
    static const bool ready = [] {
        if (sodium_init() < 0)
            throw std::runtime_error("The password library could not start.");
        return true;
    }();
    (void)ready;
}

// Wipes the UTF-8 copy of a password when it goes out of scope.
struct Secret {
    explicit Secret(const QString& text) : bytes(text.toUtf8()) {}
    ~Secret() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
    QByteArray bytes;
};

const QString& dummyHash()
{
    // Hashed on first use and then reused; it only gives verifyNothing a real hash to spend its
    // time on.
    static const QString h = hash(QStringLiteral("not a password of anyone"));
    return h;
}

} // namespace

bool isHash(const QString& text)
{
    return text.startsWith(QLatin1String("$argon2id$"));
}

QString hash(const QString& password)
{
    initOnce();
    Secret pw(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, pw.bytes.constData(), quint64(pw.bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Out of memory while protecting the password.");
    // The library writes NUL-terminated ASCII text, which Latin-1 keeps byte for byte.
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password)
{
    initOnce();
    if (!isHash(storedHash)) {
        verifyNothing(password);
        return false;
    }
    Secret pw(password);
    const QByteArray h = storedHash.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), pw.bytes.constData(),
                                    quint64(pw.bytes.size())) == 0;
}

void verifyNothing(const QString& password)
{
    initOnce();
    Secret pw(password);
    const QByteArray h = dummyHash().toLatin1();
    const int ignored =
        crypto_pwhash_str_verify(h.constData(), pw.bytes.constData(), quint64(pw.bytes.size()));
    Q_UNUSED(ignored);
}

} // namespace wdx::PasswordHash
