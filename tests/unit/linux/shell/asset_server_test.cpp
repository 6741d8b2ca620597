#include "shell/assets/asset_server.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenro::shell {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// A small table shaped like the real one: a page, a nested page, an icon, a
// script, and one entry whose stream is cut short.
class AssetServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        add("/index.html", "<!doctype html><div id=root></div>");
        add("/docs.html", "docs page");
        add("/guide/index.html", "guide page");
        add("/favicon-32.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'));
        add("/assets/index-abc.js", "export const x = 1;");
        auto broken = compress(std::string(5000, 'x') + "tail");
        broken.resize(broken.size() / 2);
        streams_.push_back(broken);
        keys_.push_back("/broken.css");
        for (std::size_t i = 0; i < keys_.size(); ++i) files_.push_back({keys_[i], streams_[i]});
        table_.files = files_;
    }
    void add(std::string key, const std::string& text) {
        keys_.push_back(std::move(key));
        streams_.push_back(compress(text));
        plain_.push_back(text);
    }

    std::vector<std::string> keys_;
    std::vector<std::string> plain_;
    std::vector<std::vector<std::uint8_t>> streams_;
    std::vector<EmbeddedAsset> files_;
    EmbeddedAssetTable table_;
};

TEST_F(AssetServerTest, LooksUpPathThenFallbacksInOrder) {
    struct Case {
        const char* request;
        const char* key;
    };
    const Case cases[] = {
        {"/index.html", "/index.html"},
        {"/favicon-32.png?v=20260718", "/favicon-32.png"},
        {"/assets/index-abc.js#frag", "/assets/index-abc.js"},
        {"/docs", "/docs.html"},
        {"/guide", "/guide/index.html"},
        {"/world-1/scene-2", "/index.html"},       // the front end's own addresses load the page
        {"/Index.html", "/index.html"},            // keys are exact: different case is no hit, so the page
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/favicon-32.png/", "/index.html"},       // a trailing slash is a different key
    };
    for (const auto& c : cases) {
        const EmbeddedAsset* hit = find_asset_for_path(table_, c.request);
        ASSERT_NE(hit, nullptr) << c.request;
        EXPECT_EQ(hit->key, c.key) << c.request;
    }
}

TEST_F(AssetServerTest, ServesPlainBytesDecodedAfreshWithContentType) {
    auto icon = serve_asset(table_, "/favicon-32.png?v=20260718");
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon->body, plain_[3]);  // binary bytes, NULs included
    EXPECT_EQ(icon->content_type, "image/png");

    auto page = serve_asset(table_, "/world/scene");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->body, plain_[0]);
    EXPECT_EQ(page->content_type, "text/html");

    // A second read decodes the same bytes again; nothing is cached or consumed.
    auto again = serve_asset(table_, "/favicon-32.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, icon->body);

    auto script = serve_asset(table_, "/assets/index-abc.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->content_type, "text/javascript");  // module scripts are refused without a JS type
}

TEST_F(AssetServerTest, CutStreamFailsInsteadOfServingPartialBytes) {
    auto broken = serve_asset(table_, "/broken.css");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("/broken.css"), std::string::npos) << broken.error();
}

TEST(AssetServer, TableWithoutPageAnswersNothing) {
    EmbeddedAssetTable empty;
    EXPECT_EQ(find_asset_for_path(empty, "/anything"), nullptr);
    EXPECT_FALSE(serve_asset(empty, "/anything"));
}

TEST(AssetServer, LargeStreamDecodesWhole) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 100003);
    auto stream = compress(big);
    auto decoded = brotli_decode(stream);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, big);
}

TEST(AssetServer, ContentTypeByExtension) {
    EXPECT_EQ(content_type_for("/assets/index-Zor5ZROH.css"), "text/css");
    EXPECT_EQ(content_type_for("/favicon.ico"), "image/x-icon");
    EXPECT_EQ(content_type_for("/brand-icons.manifest.json"), "application/json");
    EXPECT_EQ(content_type_for("/v1.2/LICENSE"), "application/octet-stream");  // a dot in a folder is no extension
}

}  // namespace
}  // namespace quenro::shell
