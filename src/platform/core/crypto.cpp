/*
 * Wraps OpenSSL calls for digests, HMAC, RSA signatures, random bytes and Base64 behind plain
 * strings. Inputs are views read during the call, results are new strings, and unique_ptr holders
 * free the OpenSSL objects on early returns too. OpenSSL failures come back as an empty string,
 * nullopt or false. The functions share no state of their own, so no set-up or order of calls is
 * needed.
 */
#include "platform/core/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fstream>
#include <memory>
#include <vector>

namespace platform::crypto {

namespace {
// EVP_Digest writes the raw digest into out and its size into len: 32 bytes for SHA-256, 16 for
// MD5. On failure the result is empty, and to_hex turns that into empty text.
std::string digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) return {};
  return std::string(reinterpret_cast<char*>(out), len);
}
}  // namespace

std::string sha256_raw(std::string_view data) { return digest(EVP_sha256(), data); }
std::string sha256_hex(std::string_view data) { return to_hex(sha256_raw(data)); }
std::string md5_hex(std::string_view data) { return to_hex(digest(EVP_md5(), data)); }

std::optional<std::string> sha256_file_hex(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> buf(1 << 16);
  // The last read usually comes up short and ends the loop, yet gcount still tells how many bytes
  // arrived, so they are hashed before the stream is tested again. A 70,000-byte file gives reads
  // of 65,536 and 4,464.
  while (f) {
    f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    auto n = f.gcount();
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(n)) != 1) return std::nullopt;
  }
  // A normal end of file also sets the fail bit, so bad() is what tells a read error apart;
  // without this test a partly read file would get a digest.
  if (f.bad()) return std::nullopt;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) return std::nullopt;
  return to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}

std::string hmac_sha256_hex(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
    return {};
  return to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}

bool rsa_verify_sha256(std::string_view pem, std::string_view data, std::string_view sig) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  // A mismatch gives 0 and other errors may give a negative value, so the result is compared with
  // 1 instead of being used as a truth value.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string rsa_sign_sha256(std::string_view pem, std::string_view data) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!bio) return {};
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  // PEM can hold other key types too, so the type is checked before signing.
  if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return {};
  std::size_t len = 0;
  auto* in = reinterpret_cast<const unsigned char*>(data.data());
  // With a null output the call reports the largest possible signature size; the second call
  // writes the signature and sets len to its true size.
  if (EVP_DigestSign(ctx.get(), nullptr, &len, in, data.size()) != 1) return {};
  std::string sig(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, in, data.size()) != 1) return {};
  sig.resize(len);
  return sig;
}

std::optional<KeyPair> rsa_generate(int bits) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)), EVP_PKEY_free);
  if (!key) return std::nullopt;
  // The pointer leads into the BIO's own buffer, which has no terminating NUL and goes away with
  // the BIO, so the text is copied by length.
  auto to_text = [](BIO* b) {
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    return std::string(p, n > 0 ? static_cast<std::size_t>(n) : 0);
  };
  std::unique_ptr<BIO, decltype(&BIO_free)> priv(BIO_new(BIO_s_mem()), BIO_free), pub(BIO_new(BIO_s_mem()), BIO_free);
  // No cipher or passphrase is given, so the private key is written as unencrypted PEM.
  if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
    return std::nullopt;
  return KeyPair{to_text(priv.get()), to_text(pub.get())};
}

std::string random_bytes(std::size_t n) {
  std::string s(n, '\0');
  // Zero bytes skip the call and give an empty string; for n > 0 an empty result means failure.
  if (n && RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), static_cast<int>(n)) != 1) return {};
  return s;
}

std::string base64_encode(std::string_view raw) {
  // Three bytes become four characters, rounded up: 4 bytes give 4 * (6 / 3) = 8. EVP_EncodeBlock
  // also writes a NUL after the text, which lands on the string's own terminator.
  std::string out(4 * ((raw.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  // Line breaks and spaces are dropped before the length test; a tab stays and is refused below.
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') t += c;
  if (t.size() % 4 != 0) return std::nullopt;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              (c == '=' && i + 2 >= t.size());
    if (!ok) return std::nullopt;
  }
  std::string out(3 * t.size() / 4, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" returns n = 3, and the two '=' cut that
  // to the single byte "A".
  std::size_t pad = 0;
  if (!t.empty() && t.back() == '=') ++pad;
  if (t.size() > 1 && t[t.size() - 2] == '=') ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths have to be
  // turned away first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace platform::crypto
