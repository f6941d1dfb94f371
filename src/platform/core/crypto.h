// Digests, signatures, secure random bytes and Base64 (OpenSSL underneath).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

std::string sha256_hex(std::string_view data);
std::string sha256_raw(std::string_view data);                // 32 bytes
std::optional<std::string> sha256_file_hex(const std::string& path);
std::string md5_hex(std::string_view data);
std::string hmac_sha256_hex(std::string_view key, std::string_view data);

// Verifies an RSA (PKCS#1 v1.5, SHA-256) signature of data with a PEM public key.
bool rsa_verify_sha256(std::string_view pem_public_key, std::string_view data, std::string_view signature);

// Signing side, for tools and tests (desktop builds only: the browser build has no private keys).
// The RSA (PKCS#1 v1.5, SHA-256) signature of data with a PEM private key; empty on failure.
std::string rsa_sign_sha256(std::string_view pem_private_key, std::string_view data);
struct KeyPair {
  std::string private_pem;  // PKCS#8
  std::string public_pem;   // SubjectPublicKeyInfo
};
// A new RSA key pair of that many bits; nullopt on failure.
std::optional<KeyPair> rsa_generate(int bits);

// Bytes from the operating system's secure source. Empty on failure.
std::string random_bytes(std::size_t n);
// Secure random hexadecimal text of n characters.
std::string random_hex(std::size_t n);
// Secure random integer in [0, n).
std::uint64_t random_below(std::uint64_t n);

std::string to_hex(std::string_view raw);
std::string base64_encode(std::string_view raw);
std::optional<std::string> base64_decode(std::string_view text);  // nullopt when malformed

// Compares in time independent of where the texts differ.
bool constant_time_equal(std::string_view a, std::string_view b);

// 32-bit FNV-1a.
std::uint32_t fnv1a(std::string_view data);

}  // namespace platform::crypto
