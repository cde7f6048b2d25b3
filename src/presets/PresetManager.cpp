#include "presets/PresetManager.h"

#include "common/ZipMembers.h"
#include "presets/PresetDocument.h"
#include "resources/BinaryResources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace zelv::presets;

const juce::StringArray PresetManager::categories { "Bass", "Lead", "Pad", "Pluck", "Keys", "Sequence", "FX" };

namespace
{
const char* const emptyNameError = "Nome del preset vuoto";
const char* const writeError = "Impossibile scrivere ";

// Room for " (999)", the extension and multi-byte characters within the
// 255-byte file name limit of common file systems.
constexpr int maxFileBaseBytes = 200;
constexpr int maxNumberedTargets = 999;
// All factory documents together; the shipped bank holds under a megabyte.
constexpr size_t maxArchiveTextBytes = 64 * 1024 * 1024;

bool naturalLess (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; }

void sortByName (juce::Array<PresetManager::Preset>& presets)
{
    std::stable_sort (presets.begin(), presets.end(),
                      [] (const auto& a, const auto& b) { return naturalLess (a.name, b.name); });
}

juce::String shortenedToFit (juce::String fileBase)
{
    while (fileBase.getNumBytesAsUTF8() > (size_t) maxFileBaseBytes)
        fileBase = fileBase.dropLastCharacters (1);
    return fileBase;
}

// Built from the full path: getChildFile would read a leading "~" as the home folder.
juce::File childOf (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

struct FoundFile
{
    std::string path;
    struct stat info;
};

bool hasPresetExtension (std::string_view fileName)
{
    const std::string_view extension (presetExtension);
    return fileName.size() >= extension.size() && fileName.substr (fileName.size() - extension.size()) == extension;
}

// Nanoseconds since the epoch of a file's last change; macOS names the field apart.
juce::int64 modifiedNanoseconds (const struct stat& info) noexcept
{
#if JUCE_MAC || JUCE_IOS
    const auto& modified = info.st_mtimespec;
#else
    const auto& modified = info.st_mtim;
#endif
    return (juce::int64) modified.tv_sec * 1000000000 + (juce::int64) modified.tv_nsec;
}

struct FolderCloser
{
    void operator() (DIR* dir) const { ::closedir (dir); }
};

// Every regular preset file under the folder with its status, links followed.
// A folder is known by its device and inode, so it is walked once however many
// links, under whatever spelling of its path, lead back to it.
std::vector<FoundFile> findPresetFiles (const juce::File& top)
{
    std::vector<FoundFile> files;
    std::set<std::pair<dev_t, ino_t>> walked;
    std::vector<std::string> pending { top.getFullPathName().toStdString() };

    while (! pending.empty())
    {
        const auto folder = std::move (pending.back());
        pending.pop_back();

        const std::unique_ptr<DIR, FolderCloser> dir (::opendir (folder.c_str()));
        struct stat info;
        if (dir == nullptr || ::fstat (::dirfd (dir.get()), &info) != 0
            || ! walked.insert ({ info.st_dev, info.st_ino }).second)
            continue;

        // One status call per candidate, relative to its folder: what seeing
        // every change to every file costs.
        while (const auto* entry = ::readdir (dir.get()))
        {
            const std::string_view name (entry->d_name);
            const bool preset = hasPresetExtension (name);
            const bool maybeFolder = entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            if (name == "." || name == ".." || ! (preset || maybeFolder)
                || ::fstatat (::dirfd (dir.get()), entry->d_name, &info, 0) != 0)
                continue;

            if (S_ISDIR (info.st_mode))
                pending.push_back (folder + '/' + entry->d_name);
            else if (preset && S_ISREG (info.st_mode))
                files.push_back ({ folder + '/' + entry->d_name, info });
        }
    }
    return files;
}

// The document as the default text format writes it, put in place only once
// every byte has reached the disk: a full disk or a size limit leaves the old
// file as it was.
bool writeWholeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.getSize())
    {
        const auto n = ::write (fd, data + written, bytes.getSize() - written);
        if (n > 0)
            written += (size_t) n;
        else if (! (n < 0 && errno == EINTR))
            ok = false;
    }

    struct stat info;
    ok = ok && ::fsync (fd) == 0 && ::fstat (fd, &info) == 0 && (size_t) info.st_size == bytes.getSize();
    return ::close (fd) == 0 && ok;
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (auto text = readTextFile (file))
        if (auto root = parseDocument (*text); root != nullptr && hasPresetRoot (*root))
            return root;
    return {};
}

// The file this name is saved to: the plain legal name unless that file holds a
// preset of another name, then the first numbered variant that is free or holds
// this very name. Nothing when every variant is taken.
juce::File chooseTarget (const juce::File& folder, const juce::String& fileBase, const juce::String& name)
{
    for (int number = 1; number <= maxNumberedTargets; ++number)
    {
        const auto base = number == 1 ? fileBase : fileBase + " (" + juce::String (number) + ")";
        const auto candidate = childOf (folder, base + presetExtension);
        if (! candidate.exists())
            return candidate;
        if (candidate.existsAsFile())
            if (auto root = readPresetFile (candidate);
                root != nullptr && presetName (*root, fileBaseName (candidate.getFileName())) == name)
                return candidate;
    }
    return {};
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) { loadFactoryPresets(); }

void PresetManager::loadFactoryPresets()
{
    const auto blob = zelv::resources::factoryPresetArchive();
    if (! blob.isEmpty())
        factoryPresets = readFactoryArchive (blob.data, blob.size);
}

juce::Array<PresetManager::Preset> PresetManager::readFactoryArchive (const void* data, size_t size)
{
    juce::Array<Preset> bank;
    juce::MemoryInputStream archiveStream (data, size, false);
    juce::ZipFile archive (archiveStream);
    zelv::ZipMemberReader members (archive, size, maxArchiveTextBytes);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        if (entry == nullptr || ! entry->filename.endsWithIgnoreCase (presetExtension))
            continue;

        const auto bytes = members.read (i, maxDocumentBytes);
        if (! bytes)
            continue;
        const auto text = textFromBytes (bytes->getData(), bytes->getSize());
        if (! text)
            continue;
        const auto root = parseDocument (*text);
        if (root == nullptr)
            continue;

        Preset preset;
        preset.name = presetName (*root, fileBaseName (entry->filename));
        if (! preset.name.containsNonWhitespaceChars())
            continue;
        preset.category = presetCategory (*root);
        preset.isFactory = true;
        preset.xmlText = *text;
        bank.add (std::move (preset));
    }

    // Categories outside the seven have index -1 and come first.
    std::stable_sort (bank.begin(), bank.end(),
                      [] (const Preset& a, const Preset& b)
                      {
                          const int categoryA = categories.indexOf (a.category);
                          const int categoryB = categories.indexOf (b.category);
                          if (categoryA != categoryB)
                              return categoryA < categoryB;
                          return naturalLess (a.name, b.name);
                      });
    return bank;
}

juce::File PresetManager::userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Ombrisk")
        .getChildFile ("Zelvaron")
        .getChildFile ("Presets");
}

juce::Array<PresetManager::Preset> PresetManager::UserFolderCache::list (const juce::File& folder)
{
    const auto found = findPresetFiles (folder); // nothing when the folder is missing
    ++listing;
    bool changed = false;

    for (const auto& [path, info] : found)
    {
        const Stamp stamp { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, (juce::int64) info.st_size,
                            modifiedNanoseconds (info) };
        const auto [known, added] = files.try_emplace (path);
        auto& entry = known->second;
        entry.lastListing = listing;
        // A file that could not be opened is tried again once it can: a change of
        // permissions leaves its time alone.
        if (! added && entry.stamp == stamp && (entry.readable || ::access (path.c_str(), R_OK) != 0))
            continue;

        changed = true;
        const juce::File file (juce::String (juce::CharPointer_UTF8 (path.c_str())));
        juce::FileInputStream in (file); // a regular file, as the walk found it
        const auto root = in.openedOk() ? readPresetHead (in) : nullptr;
        entry.stamp = stamp;
        entry.readable = in.openedOk();
        entry.name = root != nullptr ? presetName (*root, fileBaseName (file.getFileName())) : juce::String();
        entry.category = root != nullptr ? presetCategory (*root) : juce::String();
        entry.isPreset = entry.name.containsNonWhitespaceChars();
    }

    if (files.size() != found.size()) // files gone since the last listing
    {
        changed = true;
        for (auto it = files.begin(); it != files.end();)
            it = it->second.lastListing == listing ? std::next (it) : files.erase (it);
    }

    if (changed)
    {
        byName.clearQuick();
        for (const auto& [path, info] : found)
            if (const auto& entry = files.at (path); entry.isPreset)
                byName.add ({ entry.name,
                              entry.category,
                              false,
                              juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str()))),
                              {} });
        sortByName (byName);
    }
    return byName;
}

void PresetManager::UserFolderCache::forget (const juce::File& file)
{
    files.erase (file.getFullPathName().toStdString());
}

juce::Array<PresetManager::Preset> PresetManager::getUserPresets() const { return userFolderCache.list (userFolder()); }

juce::Array<PresetManager::Preset> PresetManager::getAllByName() const
{
    auto userPresets = getUserPresets();
    const auto byName = [] (const Preset& a, const Preset& b) { return naturalLess (a.name, b.name); };

    // A user preset of exactly the same name shadows a factory preset.
    std::unordered_set<juce::String> factoryNames, shadowed;
    for (const auto& preset : factoryPresets)
        factoryNames.insert (preset.name);
    for (const auto& user : userPresets)
        if (factoryNames.count (user.name) != 0)
            shadowed.insert (user.name);

    juce::Array<Preset> factory;
    for (const auto& preset : factoryPresets)
        if (shadowed.count (preset.name) == 0)
            factory.add (preset);
    std::stable_sort (factory.begin(), factory.end(), byName);

    // The two sorted lists merged, a factory entry ahead of a user entry whose
    // name compares equal: the order of one stable sort of both together.
    juce::Array<Preset> all;
    all.ensureStorageAllocated (factory.size() + userPresets.size());
    auto f = factory.begin();
    auto u = userPresets.begin();
    while (f != factory.end() || u != userPresets.end())
        all.add (std::move (u == userPresets.end() || (f != factory.end() && ! byName (*u, *f)) ? *f++ : *u++));
    return all;
}

juce::Array<PresetManager::Preset> PresetManager::getAllInMenuOrder() const
{
    auto byName = getAllByName();

    // Each entry's group: its category's place among the seven, any other category after them.
    std::vector<int> group;
    group.reserve ((size_t) byName.size());
    for (const auto& preset : byName)
    {
        const int index = categories.indexOf (preset.category);
        group.push_back (index >= 0 ? index : categories.size());
    }

    juce::Array<Preset> menu;
    menu.ensureStorageAllocated (byName.size());
    for (int g = 0; g <= categories.size(); ++g)
        for (int i = 0; i < byName.size(); ++i)
            if (group[(size_t) i] == g)
                menu.add (std::move (byName.getReference (i)));

    return menu;
}

juce::String PresetManager::load (const Preset& preset)
{
    std::unique_ptr<juce::XmlElement> root;
    if (preset.isFactory)
    {
        root = parseDocument (preset.xmlText);
        if (root != nullptr && ! hasPresetRoot (*root))
            root.reset();
    }
    else
    {
        root = readPresetFile (preset.file);
    }

    if (root == nullptr)
        return {};

    const auto name = presetName (*root, preset.isFactory ? preset.name : fileBaseName (preset.file.getFileName()));
    if (! name.containsNonWhitespaceChars())
        return {};

    if (const auto values = readParameterValues (*root, apvts.state.getType().toString()))
        applyValues (*values);
    return name;
}

void PresetManager::applyValues (const std::map<juce::String, float>& values)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto found = values.find (ranged->paramID);
        ranged->setValueNotifyingHost (found != values.end() ? ranged->convertTo0to1 (found->second)
                                                             : ranged->getDefaultValue());
    }
}

int PresetManager::programIndexOf (const juce::String& name) const
{
    for (int i = factoryPresets.size(); --i >= 0;)
        if (factoryPresets.getReference (i).name == name)
            return i;
    return -1;
}

std::unique_ptr<juce::XmlElement> PresetManager::createDocument (const juce::String& name,
                                                                 const juce::String& category) const
{
    auto document = std::make_unique<juce::XmlElement> (presetRootTag);
    document->setAttribute ("name", name);
    document->setAttribute ("category", category);
    document->setAttribute ("version", "1.2");

    if (auto state = apvts.copyState().createXml())
    {
        // These belong to the plugin state and reach the store's tree when a state is restored.
        for (const char* property : { "editorWidth", "editorHeight", "presetName" })
            state->removeAttribute (property);
        document->addChildElement (state.release());
    }
    return document;
}

bool PresetManager::writeDocument (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, juce::XmlElement::TextFormat());

    const auto folder = target.getParentDirectory();
    juce::TemporaryFile temporary (target, folder.getNonexistentChildFile (".zelvpreset-save", ".tmp", false));
    return writeWholeFile (temporary.getFile(), text.getMemoryBlock()) && temporary.overwriteTargetFileWithTemporary();
}

juce::Result PresetManager::saveUserPreset (const juce::String& name, const juce::String& category)
{
    const auto trimmed = name.trim();
    const auto fileBase = shortenedToFit (juce::File::createLegalFileName (trimmed));
    if (fileBase.isEmpty())
        return juce::Result::fail (emptyNameError);

    const auto folder = userFolder();
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail (created.getErrorMessage().isNotEmpty() ? created.getErrorMessage()
                                                                          : "Unknown Error");

    // The user preset of this very name is replaced where it lies, whatever its file is called.
    juce::File target;
    for (const auto& user : getUserPresets())
        if (user.name == trimmed)
        {
            target = user.file;
            break;
        }
    if (target == juce::File())
        target = chooseTarget (folder, fileBase, trimmed);
    if (target == juce::File())
        return juce::Result::fail (writeError + childOf (folder, fileBase + presetExtension).getFullPathName());

    const auto document = createDocument (trimmed, category);
    const bool written = writeDocument (*document, target);
    userFolderCache.forget (target);
    if (! written)
        return juce::Result::fail (writeError + target.getFullPathName());
    return juce::Result::ok();
}
