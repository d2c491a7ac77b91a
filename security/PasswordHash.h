#pragma once

#include <QString>

namespace wdx::PasswordHash {

// Argon2id (libsodium) in its self-describing text form "$argon2id$v=19$m=...". The salt and
// the cost are inside the text, so a later change of the cost still verifies old hashes.
QString hash(const QString& password);

// Constant-time check of a password against a stored hash. Anything that is not an Argon2id
// hash (empty, NULL, a leftover clear text) never matches.
bool verify(const QString& storedHash, const QString& password);

// Same cost as verify() when there is no stored hash to check against (an unknown user), so
// the time a failed login takes does not tell whether the user exists.
void verifyNothing(const QString& password);

bool isHash(const QString& text);

} // namespace wdx::PasswordHash
