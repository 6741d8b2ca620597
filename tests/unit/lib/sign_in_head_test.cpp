/*
 * Feeds sample HTTP request heads to a SignInHeadReader and compares the progress it reports and
 * the request it has gathered with a table of expected results. Each row is replayed with several
 * piece sizes, so a result that depends on where the network cuts the head shows up as a failure.
 * read_in_pieces drives the reader, and describe turns a parsed header into text that can be
 * compared with the table.
 */
#include "lib/sign_in_head.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenro {
namespace {

using Progress = SignInHeadReader::Progress;

struct Read {
    Progress progress;
    SignInRequest request;
};

// Feeds `head` in pieces of `piece` bytes, as the network may cut it, and
// ends the stream after it when `ended`.
Read read_in_pieces(const std::string& head, std::size_t piece, bool ended) {
    SignInHeadReader reader;
    Progress progress = Progress::reading;
    // `substr` shortens the last piece when fewer than `piece` bytes remain. The loop stops as
    // soon as the reader leaves `reading`, so pieces after the end of the head, or after a
    // refusal, are not handed over.
    for (std::size_t at = 0; at < head.size() && progress == Progress::reading; at += piece)
        progress = reader.take(std::string_view(head).substr(at, piece));
    // The end of the stream is reported only to a reader that still waits for more; a head that
    // finished or was refused keeps its result.
    if (ended && progress == Progress::reading) progress = reader.end_of_stream();
    return {progress, reader.request()};
}

// A present value is put in quotes, so a header whose value is the word absent would read 'absent'
// and not pass for a missing one.
std::string describe(const FetchHeader& header) {
    if (!header.present) return "absent";
    return header.usable ? "'" + header.value + "'" : "unusable";
}

TEST(SignInHeadReader, KeepsTheLineAndTheFetchMetadataWhereverTheHeadIsCut) {
    const std::string line = "GET /callback?token=t HTTP/1.1\r\n";
    // 300 KiB is far beyond the 8192 bytes allowed for the request line, yet below the 1 MiB at
    // which the rows below expect a refusal. A long header in between must therefore not hide the
    // ones behind it.
    const std::string cookie = "Cookie: " + std::string(300 * 1024, 'c') + "\r\n";
    // The two rows around the line limit count the line feed: 8 bytes of "GET /?t=" plus 8183 of
    // filler plus 1 make 8192 and pass, while one more filler byte makes 8193 and gives
    // `line_too_long`. The expected line keeps its own line ending, "\r\n" or "\n".
    const struct {
        const char* name;
        std::string head;
        bool ended;
        Progress progress;
        std::string line;
        std::string mode;
        std::string dest;
    } cases[] = {
        {"a browser's head", line + "Host: 127.0.0.1\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n",
         false, Progress::complete, line, "'navigate'", "'document'"},
        {"names in any case, blanks around", line + "  sec-FETCH-mode :\t navigate \r\nSEC-FETCH-DEST:document\r\n\r\n",
         false, Progress::complete, line, "'navigate'", "'document'"},
        {"line feeds alone", "GET /?token=t HTTP/1.1\nSec-Fetch-Dest: iframe\n\n", false, Progress::complete,
         "GET /?token=t HTTP/1.1\n", "absent", "'iframe'"},
        {"behind a long cookie", line + cookie + "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n\r\n", false,
         Progress::complete, line, "'navigate'", "'document'"},
        {"a value that says two things", line + "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Mode: cors\r\n\r\n", false,
         Progress::complete, line, "unusable", "absent"},
        {"the same value twice", line + "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Mode: navigate\r\n\r\n", false,
         Progress::complete, line, "'navigate'", "absent"},
        {"a value longer than any taken", line + "Sec-Fetch-Dest: document" + std::string(100, ' ') + "x\r\n\r\n",
         false, Progress::complete, line, "absent", "unusable"},
        {"a long header name", line + std::string(100, 'x') + "Sec-Fetch-Mode: cors\r\n\r\n", false,
         Progress::complete, line, "absent", "absent"},
        {"a line without a colon", line + "Sec-Fetch-Mode\r\nSec-Fetch-Dest: document\r\n\r\n", false,
         Progress::complete, line, "absent", "'document'"},
        {"a body after the head", line + "Sec-Fetch-Dest: document\r\n\r\nSec-Fetch-Mode: cors\r\n", false,
         Progress::complete, line, "absent", "'document'"},
        {"ended inside a header", line + "Sec-Fetch-Dest: iframe", true, Progress::complete, line, "absent",
         "'iframe'"},
        {"ended inside the line", "GET /?token=t", true, Progress::complete, "GET /?token=t", "absent", "absent"},
        {"not ended yet", line + "Sec-Fetch-Dest: document\r\n", false, Progress::reading, line, "absent",
         "'document'"},
        {"the longest line", "GET /?t=" + std::string(8192 - 9, 'x') + "\n\n", false, Progress::complete,
         "GET /?t=" + std::string(8192 - 9, 'x') + "\n", "absent", "absent"},
        {"a line too long", "GET /?t=" + std::string(8192 - 8, 'x') + "\n\n", false, Progress::line_too_long, "", "",
         ""},
        {"a head too long", line + "Cookie: " + std::string(1024 * 1024, 'c') + "\r\n\r\n", false,
         Progress::head_too_long, "", "", ""},
        {"too many short headers", line + [] {
             // Every header here has 6 bytes, so the loop ends at 1048578 bytes, just over 1 MiB.
             // No single line is long: the limit must count the head as a whole.
             std::string many;
             while (many.size() <= 1024 * 1024) many += "A: b\r\n";
             return many;
         }() + "\r\n",
         false, Progress::head_too_long, "", "", ""},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, c.head.size()}) {
            const Read read = read_in_pieces(c.head, piece, c.ended);
            const std::string where = std::string(c.name) + ", in pieces of " + std::to_string(piece);
            ASSERT_EQ(read.progress, c.progress) << where;
            // A refused head has no request to compare; its expected texts are left empty in the
            // table.
            if (c.progress == Progress::line_too_long || c.progress == Progress::head_too_long) continue;
            EXPECT_EQ(read.request.line, c.line) << where;
            EXPECT_EQ(describe(read.request.fetch_mode), c.mode) << where;
            EXPECT_EQ(describe(read.request.fetch_dest), c.dest) << where;
        }
    }
}

}  // namespace
}  // namespace quenro
