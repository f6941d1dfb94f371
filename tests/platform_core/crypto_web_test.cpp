// The web build's digests, HMAC and Base64 against OpenSSL's, over every input length that
// crosses a block boundary; random bytes and the refusal of RSA.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>

#include "platform/core/crypto.h"

namespace c = platform::crypto;

namespace {
// Reference digest from OpenSSL as hex. The view is built with an explicit length because a binary
// digest may contain zero bytes.
std::string openssl_digest(const EVP_MD* md, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
  return c::to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}
std::string openssl_hmac(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &len);
  return c::to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}
std::string openssl_base64(const std::string& raw) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 5 input bytes need 8
  // characters plus 1. The count it returns leaves the NUL out, and resize() then drops it.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}
}  // namespace

TEST(CryptoWeb, DigestsHmacAndBase64MatchOpenSsl) {
  // The fixed seed repeats the same bytes on each run, so a failure reported with its length n can
  // be reproduced.
  std::mt19937 rng(7);
  for (std::size_t n = 0; n < 300; ++n) {
    std::string data(n, '\0');
    for (char& ch : data) ch = static_cast<char>(rng());
    // Key lengths run from 0 to 89, on both sides of SHA-256's 64-byte block.
    std::string key(n % 90, 'k');  // keys longer than a block are hashed first
    ASSERT_EQ(c::sha256_hex(data), openssl_digest(EVP_sha256(), data)) << n;
    ASSERT_EQ(c::md5_hex(data), openssl_digest(EVP_md5(), data)) << n;
    ASSERT_EQ(c::hmac_sha256_hex(key, data), openssl_hmac(key, data)) << n;
    std::string b64 = c::base64_encode(data);
    ASSERT_EQ(b64, openssl_base64(data)) << n;
    // At n = 0 the decoder must return an empty string, which differs from the empty optional that
    // means refusal.
    ASSERT_EQ(c::base64_decode(b64), data) << n;
  }
  EXPECT_EQ(c::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoWeb, MalformedBase64IsRefused) {
  // In order: a length that is no multiple of four, data after padding, too much padding, a
  // character outside the alphabet, padding at the front, and padding that opens a second group.
  for (const char* bad : {"abc", "ab=c", "a===", "ab$d", "=abc", "abcd=abc"})
    EXPECT_FALSE(c::base64_decode(bad)) << bad;
  // A line break at the end is tolerated and does not count towards the multiple of four.
  EXPECT_EQ(c::base64_decode("aGk=\n"), "hi");
}

TEST(CryptoWeb, RandomBytesAndNoSignatures) {
  std::string a = c::random_bytes(1000), b = c::random_bytes(1000);
  EXPECT_EQ(a.size(), 1000u);
  EXPECT_NE(a, b);
  EXPECT_FALSE(c::rsa_verify_sha256("-----BEGIN PUBLIC KEY-----", "data", "sig"));
  EXPECT_TRUE(c::constant_time_equal("abc", "abc"));
  EXPECT_FALSE(c::constant_time_equal("abc", "abd"));
}
