/*
 * Gives each test a private directory made by mkdtemp, which is removed with everything in it when
 * the object is destroyed. Write and Read move raw bytes in binary mode to and from names inside
 * it. Listing gives its sorted top-level entries, each followed by a blank. Hex spells bytes as
 * upper-case hex pairs separated by single blanks.
 */
#include "ScratchDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <vector>

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory()
{
    // mkdtemp replaces the six X characters in place with a unique suffix, which is why pattern
    // must be a writable string.
    std::string pattern = (fs::temp_directory_path() / "tts-config-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory");
    // path_ is set only after creation succeeds; on failure the constructor throws, and no
    // destructor runs.
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // The error_code overloads keep the destructor from throwing; after an error the loop stops,
    // but remove_all is still attempted.
    std::error_code error;
    // Tests take rights away from files and folders; give them back so that everything can go.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Rights are added to each entry before increment descends into it, so even a directory
        // made unreadable can be entered. Links are skipped because permissions would follow them
        // to their targets.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    // The iterator never yields the root itself, and a root without write rights would block
    // removing its entries.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

void ScratchDirectory::Write(std::string_view name, std::string_view bytes) const
{
    std::ofstream(PathOf(name), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDirectory::Read(std::string_view name) const
{
    std::ifstream file(PathOf(name), std::ios::binary);
    // Reads every byte to the end; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string ScratchDirectory::Listing() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Sorting makes the listing independent of directory order.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names)
        listing += name + " ";
    return listing;
}

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!hex.empty())
            hex += ' ';
        hex += digits[byte >> 4];
        // The high and low four bits of each byte pick its two digits, and blanks go only between
        // pairs: 0D 0A gives "0D 0A", and empty input gives empty.
        hex += digits[byte & 15];
    }
    return hex;
}
