/*
 * Runs the minisign parser and verifier on key and signature files made by the test signer, first
 * with valid input and then with files altered in one respect at a time. check joins the three
 * steps of parsing the key, parsing the signature and verifying the data, and with_line makes most
 * of the altered files. The refusal tests for signed data also compare the error text, which shows
 * that the intended check refused the input and not an earlier one.
 */
#include "shell/plugins/minisign.hpp"

#include <gtest/gtest.h>

#include "unit/linux/plugins/minisign_signer.hpp"

namespace quenro {
namespace {

// The span only views the text, which has to outlive it.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Parses the key and signature files and verifies `data`.
Result<void> check(const std::string& key_file, const std::string& signature_file, std::string_view data) {
    // A parse error gets a prefix naming the file it came from; an error from the verification is
    // passed on as it is.
    auto key = minisign::parse_public_key(key_file);
    if (!key) return fail("key: " + key.error());
    auto signature = minisign::parse_signature(signature_file);
    if (!signature) return fail("signature: " + signature.error());
    return minisign::verify(*key, *signature, bytes(data));
}

// Replaces the line `index` of a file (lines end with "\n").
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
    // The last line needs its "\n" too: `end + 1` moves past a line break that must exist. An
    // index beyond the last line returns the file unchanged.
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; start < file.size(); ++i) {
        std::size_t end = file.find('\n', start);
        out += (i == index ? line : file.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return out;
}

const std::string kPackage = "#!/bin/sh\necho installing Quenro 1.7.0\n";
const std::string kComment = "timestamp:1767225600\tfile:quenro-1.7.0-linux.pkg\thashed";

TEST(Minisign, AcceptsPrehashedAndLegacySignatures) {
    test::SigningKey key = test::make_signing_key();
    for (bool prehashed : {true, false}) {
        auto result = check(test::public_key_file(key), test::signature_file(key, kPackage, kComment, prehashed), kPackage);
        EXPECT_TRUE(result.ok()) << (prehashed ? "ED: " : "Ed: ") << result.error();
    }
    // Windows line ends and a key file without its comment line parse too.
    std::string crlf = test::signature_file(key, kPackage, kComment);
    // Stepping by 2 passes the inserted "\r" and the "\n" it precedes. With a break at 5, the "\n"
    // moves to 6 and the search goes on at 7; a smaller step would find the same break again and
    // never end.
    for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
    std::string bare_key = test::public_key_file(key).substr(test::public_key_file(key).find('\n') + 1);
    EXPECT_TRUE(check(bare_key, crlf, kPackage).ok());
}

TEST(Minisign, RefusesWhatWasNotSignedByTheTrustedKey) {
    test::SigningKey key = test::make_signing_key();
    test::SigningKey other = test::make_signing_key();
    // Signs with the other key's secret but carries the trusted key's id. The comparison of ids
    // lets it through, so the signature itself has to fail.
    test::SigningKey impostor = other;
    impostor.key_id = key.key_id;  // claims the trusted key's id
    const std::string key_file = test::public_key_file(key);
    const std::string good = test::signature_file(key, kPackage, kComment);

    std::string tampered_package = kPackage;
    // Flips one bit of the last byte and keeps the size, so nothing but the content differs.
    tampered_package.back() ^= 0x01;
    // The trusted comment line edited after signing.
    std::string tampered_comment = with_line(good, 2, "trusted comment: timestamp:1767225600\tfile:other.pkg\thashed");

    struct Case {
        const char* what;
        std::string signature;
        std::string data;
        const char* error;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"tampered file", good, tampered_package, "does not match the file"},
             {"empty file", good, "", "does not match the file"},
             {"legacy signature of a tampered file", test::signature_file(key, kPackage, kComment, false),
              tampered_package, "does not match the file"},
             {"another key", test::signature_file(other, kPackage, kComment), kPackage, "not with the trusted key"},
             {"another key claiming the trusted id", test::signature_file(impostor, kPackage, kComment), kPackage,
              "does not match the file"},
             {"tampered trusted comment", tampered_comment, kPackage, "trusted comment does not match"},
         }) {
        auto result = check(key_file, c.signature, c.data);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.error().find(c.error), std::string::npos) << c.what << ": " << result.error();
    }
}

TEST(Minisign, RefusesMalformedFiles) {
    test::SigningKey key = test::make_signing_key();
    const std::string key_file = test::public_key_file(key);
    const std::string good = test::signature_file(key, kPackage, kComment);
    // The text between the first and second line breaks: with breaks at 10 and 15 it would be the
    // 4 characters from 11 on.
    std::string line1 = good.substr(good.find('\n') + 1, good.find('\n', good.find('\n') + 1) - good.find('\n') - 1);
    std::string unknown_algorithm = line1;
    // "ED" begins as "RU" in Base64, and "XU" decodes to "]D", so the length stays right and just
    // the algorithm is unknown.
    unknown_algorithm[0] = 'X';  // Base64 of a different first byte

    // Cutting 4 characters removes 3 bytes and leaves valid Base64 of the wrong length, 71 bytes
    // instead of 74. "AAAA" is 3 bytes where 64 belong. The last entry drops the final line:
    // searching back from `size() - 2` skips the closing line break.
    for (const std::string& signature : {std::string(), std::string("untrusted comment: x\n"),
                                         with_line(good, 1, "not base64!"), with_line(good, 1, line1.substr(4)),
                                         with_line(good, 1, unknown_algorithm), with_line(good, 2, "comment: x"),
                                         with_line(good, 3, "AAAA"), good.substr(0, good.rfind('\n', good.size() - 2))})
        EXPECT_FALSE(minisign::parse_signature(signature).ok()) << signature;

    std::string key_line = key_file.substr(key_file.find('\n') + 1);
    // The 42 letters have the right size for a key but "EE" as their algorithm, so length alone
    // must not be enough.
    for (const std::string& file : {std::string(), std::string("untrusted comment: x\n"), std::string("@@@@\n"),
                                    "untrusted comment: x\n" + key_line.substr(4),
                                    "untrusted comment: x\n" + test::to_base64(std::string(42, 'E'))})
        EXPECT_FALSE(minisign::parse_public_key(file).ok()) << file;
}

TEST(Minisign, KeyIdReadsAsMinisignPrintsIt) {
    // The bytes are printed last to first, as a little-endian number in upper-case hex: the final
    // 0xef comes out in front.
    EXPECT_EQ(minisign::key_id_text({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}), "EFCDAB8967452301");
}

}  // namespace
}  // namespace quenro
