/*
 * Builds the update seeds: a small release tree packed as a tar with and without gzip, and a feed
 * of two signed items. The compressed archive comes first because its size goes into both items
 * and into the messages they sign. Archive times and the signing key are fixed. libarchive and
 * OpenSSL objects are held by smart pointers with their own free functions, so they are released
 * when an exception is thrown too.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/Updates/UpdateSignature.hpp"
#include "SeedFiles.hpp"
#include "SeedSigning.hpp"
#include "Seeds.hpp"

namespace kelvo::seeds {
namespace {

// For a regular file the content is its bytes, for a link its target; a folder leaves it unused.
struct Entry {
    std::string path;
    unsigned int type;
    std::string content;
    int permissions;
};

// An installed build's tree as a release packs it: the program, a library behind a link, a folder.
const std::vector<Entry> buildTree{
    {"Kelvo", AE_IFREG, "#!/bin/sh\nexec ./lib/kelvo \"$@\"\n", 0755},
    {"lib", AE_IFDIR, "", 0755},
    {"lib/libkelvo.so.1", AE_IFREG, "\x7F" "ELF library", 0644},
    {"lib/libkelvo.so", AE_IFLNK, "libkelvo.so.1", 0777},
    {"share/kelvo/festivals.json", AE_IFREG, "[]", 0644},
};

std::string tarOf(const std::vector<Entry>& entries, bool gzip) {
    // The archive is written straight into this buffer, so all of it must fit in 1 MiB. libarchive
    // keeps the byte count in used.
    std::vector<char> buffer(1024 * 1024);
    std::size_t used = 0;
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    if (gzip) {
        archive_write_add_filter_gzip(writer.get());
        // Leaves the time of packing out of the gzip header, which would otherwise change the
        // bytes from run to run.
        archive_write_set_options(writer.get(), "gzip:!timestamp");
    }
    archive_write_set_format_pax_restricted(writer.get());
    if (archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write a tar");
    }
    for (const Entry& item : entries) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_filetype(entry.get(), item.type);
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.permissions));
        // The same moment as seedCreated, counted from 1970: 760'000'000 + 978'307'200.
        archive_entry_set_mtime(entry.get(), 1'738'307'200, 0);
        if (item.type == AE_IFLNK) archive_entry_set_symlink(entry.get(), item.content.c_str());
        // A tar header stands before the data and states its length, so the size must be set
        // before the header is written.
        if (item.type == AE_IFREG) archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
        archive_write_header(writer.get(), entry.get());
        if (item.type == AE_IFREG) archive_write_data(writer.get(), item.content.data(), item.content.size());
    }
    // Closing writes what is still held back, including the end of the archive and the gzip
    // trailer. Copying the buffer earlier would cut the archive short.
    archive_write_close(writer.get());
    return std::string(buffer.data(), used);
}

// Ed25519 with the seeds' fixed key, so the seeds come out the same at every run.
std::string signature(const std::string& message) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seedSigningKey, sizeof seedSigningKey), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature takes 64 bytes. The length goes in as the room available and comes back
    // as the bytes written.
    unsigned char bytes[64];
    std::size_t length = sizeof bytes;
    // The null checks come first, so neither pointer is used when its creation failed. No digest
    // is named because Ed25519 does its own hashing, and the message is signed in a single call.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), bytes, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        throw std::runtime_error("cannot sign");
    }
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// An item as a release announces it, signed over what it announces.
json::Value feedItem(const std::string& version, const std::string& build, const std::string& url, std::size_t length) {
    // The build, version and length signed here are the ones placed in the item below, so a change
    // to one of them must reach both.
    const std::string message = UpdateSignature::signedMessage(build, version, length, seedArchiveSha256);
    return {{"version", version},
            {"build", build},
            {"url", url},
            {"length", length},
            {"ed25519", base64Encode(signature(message))}};
}

}  // namespace

void writeUpdateSeeds(const std::filesystem::path& corpus) {
    const std::string packed = tarOf(buildTree, true);
    write(corpus / "ArchiveUnpack", "build.tar.gz", packed);
    write(corpus / "ArchiveUnpack", "build.tar", tarOf(buildTree, false));

    // The items differ in form: a bare file name against a full URL, a plain version against one
    // with Chinese text, and a single build number against a dotted one.
    const json::Value feed = {
        {"items", {feedItem("1.2", "2", "kelvo-2.tar.gz", packed.size()),
                   feedItem("1.1 预览", "1.5.3", "https://updates.kelvo.invalid/1.5.3/kelvo.tar.gz", packed.size())}}};
    write(corpus / "UpdateFeedParse", "two-items", json::writeCompact(feed));
}

}  // namespace kelvo::seeds
