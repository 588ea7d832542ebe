// Test double: a folder tree in memory with a fixed listing order, attributes set by the
// test and listing failures on chosen folders. Symbolic links are tested on real trees.
#pragma once

#include "inputs/folders/FolderFileSystem.h"

#include <map>
#include <string>
#include <vector>

namespace sw::inputs::folders::test_support {

class MemoryFileSystem final : public FileSystem {
public:
    MemoryFileSystem() { m_nodes["/"] = Node{true, kDirectory, {}, std::nullopt, 1}; }

    // Adds a folder (its parent must exist); listing order is the order of adding.
    void addFolder(const std::string& path, std::uint32_t attributes = kDirectory)
    {
        add(path, true, attributes);
    }
    void addFile(const std::string& path, std::uint32_t attributes = kArchive)
    {
        add(path, false, attributes);
    }
    // Listing this folder fails with the given error.
    void failListing(const std::string& path, FileSystemErrorCode code)
    {
        m_nodes.at(normal(path)).failure = code;
    }
    void remove(const std::string& path) { m_nodes.erase(normal(path)); }
    void setAttributes(const std::string& path, std::uint32_t attributes)
    {
        m_nodes.at(normal(path)).attributes = attributes;
    }

    [[nodiscard]] std::optional<std::uint32_t> attributes(const std::string& path) const override
    {
        const Node* node = find(path);
        return node == nullptr ? std::nullopt : std::optional(node->attributes);
    }
    [[nodiscard]] bool isRegularFile(const std::string& path) const override
    {
        const Node* node = find(path);
        return node != nullptr && !node->folder;
    }
    [[nodiscard]] std::vector<ListedEntry> list(const std::string& path) const override
    {
        const Node* node = find(path);
        if (node != nullptr && node->failure)
            throw FileSystemError(*node->failure,
                                  *node->failure == FileSystemErrorCode::Other ? "Disk error" : "denied");
        const std::string key = normal(path);
        if (node == nullptr || !node->folder)
            throw FileSystemError(FileSystemErrorCode::PathNotFound, "Path not found");
        std::vector<ListedEntry> entries;
        for (const std::string& child : node->children) {
            const Node& entry = m_nodes.at(key == "/" ? "/" + child : key + "/" + child);
            entries.push_back({child, entry.folder});
        }
        return entries;
    }
    [[nodiscard]] std::optional<FolderIdentity> identity(const std::string& path) const override
    {
        const Node* node = find(path);
        return node == nullptr ? std::nullopt : std::optional(FolderIdentity{1, node->inode});
    }

private:
    struct Node {
        bool folder = false;
        std::uint32_t attributes = 0;
        std::vector<std::string> children;
        std::optional<FileSystemErrorCode> failure;
        std::uint64_t inode = 0;
    };

    // Runs of "/" count as one; a trailing "/" is ignored.
    static std::string normal(const std::string& path)
    {
        std::string result;
        for (char c : path)
            if (c != '/' || result.empty() || result.back() != '/')
                result.push_back(c);
        if (result.size() > 1 && result.back() == '/')
            result.pop_back();
        return result;
    }

    void add(const std::string& path, bool folder, std::uint32_t attributes)
    {
        const std::string key = normal(path);
        const auto slash = key.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : key.substr(0, slash);
        m_nodes.at(parent).children.push_back(key.substr(slash + 1));
        m_nodes[key] = Node{folder, attributes, {}, std::nullopt, ++m_lastInode};
    }

    [[nodiscard]] const Node* find(const std::string& path) const
    {
        const auto found = m_nodes.find(normal(path));
        return found == m_nodes.end() ? nullptr : &found->second;
    }

    std::map<std::string, Node> m_nodes;
    std::uint64_t m_lastInode = 1;
};

} // namespace sw::inputs::folders::test_support
