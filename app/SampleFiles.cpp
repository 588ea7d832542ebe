#include "app/SampleFiles.h"

#include "app/Settings.h"
#include "inputs/InputList.h"
#include "inputs/folders/AddFolder.h"
#include "platform/FileSystem.h"

#include "BuildConfig.h"

#include <QString>
#include <filesystem>

namespace sw::app {
namespace {

// "Samples" beside the program, as in the build folder; otherwise the installed program's
// share/sheetwright/Samples, written without the "bin/.." the relative path would leave in it.
std::string samplesFolder(const std::string& programFolder)
{
    const std::string beside = programFolder + "/Samples";
    std::error_code error;
    if (std::filesystem::is_directory(beside, error))
        return beside;
    return (std::filesystem::path(programFolder) / build::kSamplesFromProgram).lexically_normal().string();
}

template <class Combine> std::string walkWithKey(std::string_view text, std::string_view key, Combine combine)
{
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    for (const char c : text) {
        const int k = key.empty() ? 0 : static_cast<unsigned char>(key[position]);
        result += static_cast<char>(combine(static_cast<unsigned char>(c), k));
        if (!key.empty())
            position = (position + 1) % key.size();
    }
    return result;
}

} // namespace

std::string ScrambleText(std::string_view text, std::string_view key)
{
    return walkWithKey(text, key, [](int c, int k) { return c + k > 255 ? c + k - 255 : c + k; });
}

std::string UnscrambleText(std::string_view text, std::string_view key)
{
    return walkWithKey(text, key, [](int c, int k) { return c - k < 1 ? c - k + 255 : c - k; });
}

std::string bytesToStoredText(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string storedTextToBytes(std::string_view stored)
{
    // A character beyond code 255 cannot come from a record; it becomes a byte that makes the
    // path fail the existence test instead of another path.
    const QString text = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text)
        bytes += static_cast<char>(c.unicode() <= 255 ? c.unicode() : 0);
    return bytes;
}

void RecordSampleList(platform::SettingsStore& settings, const std::string& programFolder)
{
    std::string list;
    for (const std::string& name : inputs::folders::ListFiles(samplesFolder(programFolder), "*.*"))
        list += samplesFolder(programFolder) + "/" + name + "|";
    if (!list.empty())
        list.pop_back();
    settings.write(settings::Snapshot.key, bytesToStoredText(ScrambleText(list, kSampleKey)));
}

bool ListHasItem(const inputs::InputList& list, const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    for (int32_t row = 1; row <= list.count(); ++row) {
        if (list.text(row) == wanted)
            return true;
    }
    return false;
}

void LoadSampleFiles(inputs::InputList& list, SampleServices& services)
{
    const std::string record =
        UnscrambleText(storedTextToBytes(services.settings.read("Snapshot", "False")), kSampleKey);
    if (!record.empty()) {
        size_t start = 0;
        while (true) {
            const size_t bar = record.find('|', start);
            const std::string path =
                record.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (platform::PathExists(path) && !ListHasItem(list, path))
                list.append(QString::fromStdString(path));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    const auto answer = services.boxes.show(
        {kOpenSamplesQuestion, "", platform::MessageIcon::None, platform::MessageButtons::YesNo});
    if (answer == platform::MessageAnswer::Yes)
        services.shell.openFolder(samplesFolder(services.programFolder) + "/");
}

} // namespace sw::app
