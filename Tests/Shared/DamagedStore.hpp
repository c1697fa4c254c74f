#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo::testing {

// Store files damaged as a torn write or a failing disk leaves them: the file header and the table
// definitions stay intact, so the store still opens, and only reads that reach the damage fail.
class DamagedStore {
public:
    // Garbles the right-most leaf page of the table, which must span several pages.
    static void garbleLastLeafPage(const std::filesystem::path& file, const std::string& table) {
        DamagedStore store(file, table);
        const std::size_t leaf = store.offsetOf(store.lastLeafPage());
        for (std::size_t index = 0; index < store.pageSize_; ++index) {
            store.bytes_[leaf + index] = static_cast<char>((index * 37 + 11) % 256);
        }
        store.write();
    }

    // Makes the table's last row claim more bytes for its last column than the row holds: a read
    // of that column fails, while reads of the columns before it still succeed.
    static void overstateLastColumnOfLastRow(const std::filesystem::path& file, const std::string& table) {
        DamagedStore store(file, table);
        const std::size_t leaf = store.offsetOf(store.lastLeafPage());
        ASSERT_EQ(store.byte(leaf), 0x0D) << "a table leaf page";
        // Cells are listed in key order after the eight bytes of the leaf's header.
        const std::size_t cells = store.bigEndian(leaf + 3, 2);
        std::size_t cursor = leaf + store.bigEndian(leaf + 8 + 2 * (cells - 1), 2);
        store.varint(cursor);  // the row's size
        store.varint(cursor);  // its key
        const std::size_t header = cursor;
        const std::uint64_t headerSize = store.varint(cursor);
        std::size_t lastType = cursor;
        while (cursor < header + headerSize) {
            lastType = cursor;
            store.varint(cursor);
        }
        ASSERT_LT(store.byte(lastType), 0x80) << "a one-byte column type";
        // Text of 56 bytes, past the row's end.
        store.bytes_[lastType] = static_cast<char>(0x7D);
        store.write();
    }

    static std::string bytesOf(const std::filesystem::path& file) {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

private:
    DamagedStore(const std::filesystem::path& file, const std::string& table) : file_(file) {
        {
            SqliteConnection connection(file, SqliteConnection::Mode::readOnly);
            auto size = connection.statement("PRAGMA page_size");
            size->step();
            pageSize_ = static_cast<std::size_t>(size->columnInteger(0));
            auto root = connection.statement("SELECT rootpage FROM sqlite_schema WHERE name = ?1");
            root->bind(1, StoreValue(table));
            root->step();
            rootPage_ = static_cast<std::size_t>(root->columnInteger(0));
        }
        bytes_ = bytesOf(file);
    }

    std::size_t offsetOf(std::size_t page) const { return (page - 1) * pageSize_; }
    unsigned byte(std::size_t offset) const { return static_cast<unsigned char>(bytes_.at(offset)); }
    std::size_t bigEndian(std::size_t offset, int count) const {
        std::size_t value = 0;
        for (int index = 0; index < count; ++index) value = value * 256 + byte(offset + index);
        return value;
    }
    std::uint64_t varint(std::size_t& cursor) const {
        std::uint64_t value = 0;
        for (int index = 0; index < 9; ++index) {
            const unsigned next = byte(cursor++);
            value = (value << 7) | (next & 0x7F);
            if (next < 0x80) break;
        }
        return value;
    }
    // An interior page names its right-most child in the four bytes after its first eight.
    std::size_t lastLeafPage() const {
        const std::size_t root = offsetOf(rootPage_);
        EXPECT_EQ(byte(root), 0x05u) << "the table fits on one page";
        return bigEndian(root + 8, 4);
    }
    void write() const { std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes_; }

    std::filesystem::path file_;
    std::size_t pageSize_ = 0;
    std::size_t rootPage_ = 0;
    std::string bytes_;
};

}  // namespace kelvo::testing
