// The settings file check: files JUCE's parser cannot read safely are moved
// aside unchanged, files the wrapper writes (in any of JUCE's forms) stay and
// are read as before. No failing file is ever handed to JUCE's reader here.

#include "processor/SettingsFileCheck.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace zelv::standalone;

namespace
{
// A fresh folder per use, removed afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File settings() const { return folder.getChildFile ("Zelvaron.settings"); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("zelvaron-settings-" + juce::Uuid().toString());
};

// A settings file written by JUCE itself, as the wrapper writes it.
void writeWithJuce (const juce::File& file, juce::PropertiesFile::StorageFormat format,
                    const juce::StringPairArray& entries)
{
    auto options = settingsOptions ("Zelvaron");
    options.storageFormat = format;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (file, options);
    for (const auto& key : entries.getAllKeys())
        settings.setValue (key, entries[key]);
    ASSERT_TRUE (settings.save());
}

// What the wrapper keeps: the audio set-up is XML, the plugin state base64, and
// a path may hold a '<' without being XML.
juce::StringPairArray appEntries()
{
    juce::StringPairArray entries;
    entries.set ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>");
    entries.set ("filterState", juce::MemoryBlock ("state bytes", 11).toBase64Encoding());
    entries.set ("shouldMuteInput", "1");
    entries.set ("windowX", "123");
    entries.set ("windowY", "77");
    entries.set ("lastStateFile", "/home/me/odd <name>.state");
    return entries;
}

void writeText (const juce::File& file, const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text)); }

juce::String propertiesWith (const juce::String& children) { return "<PROPERTIES>" + children + "</PROPERTIES>"; }

// JUCE's binary form with one entry, optionally compressed.
void writeBinary (const juce::File& file, const juce::String& key, const juce::String& value, bool compressed)
{
    juce::MemoryOutputStream entries;
    entries.writeInt (1);
    entries.writeString (key);
    entries.writeString (value);

    juce::FileOutputStream out (file);
    out.write (compressed ? "CPRP" : "PROP", 4);
    if (compressed)
    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped << entries;
    }
    else
    {
        out << entries;
    }
}

juce::String repeated (const juce::String& text, int times) { return juce::String::repeatedString (text, times); }

juce::File asideOf (const juce::File& file, const char* suffix) { return juce::File (file.getFullPathName() + suffix); }

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

TEST (SettingsFileCheck, FilesJuceCannotReadSafelyAreMovedAsideUnchanged)
{
    struct Row
    {
        const char* what;
        std::function<void (const juce::File&)> write;
        bool fails;
    };

    const Row rows[] = {
        // The two start-up faults: JUCE's parser loops on the first and overflows its stack on the second.
        { "instruction then text", [] (auto& f) { writeText (f, "<PROPERTIES><?x?>y</PROPERTIES>"); }, true },
        { "300,000 deep", [] (auto& f) { writeText (f, propertiesWith (repeated ("<x>", 300000))); }, true },
        // The loop holds across comments and for a character reference, but not before a tag.
        { "instruction, comment, text", [] (auto& f) { writeText (f, propertiesWith ("<?x?> <!-- c --> y")); }, true },
        { "instruction then reference", [] (auto& f) { writeText (f, propertiesWith ("<?x?>&#32;")); }, true },
        { "instruction then tag",
          [] (auto& f) { writeText (f, propertiesWith ("<?x?><VALUE name=\"a\" val=\"1\"/>")); }, false },
        { "instruction and text after the root", [] (auto& f) { writeText (f, propertiesWith ({}) + "<?x?>junk"); },
          false },
        // Values JUCE parses again (the audio set-up at start, every value on save), in both forms.
        { "XML value that loops",
          [] (auto& f)
          { writeText (f, propertiesWith ("<VALUE name=\"audioSetup\" val=\"&lt;A&gt;&lt;?x?&gt;y&lt;/A&gt;\"/>")); },
          true },
        { "XML value 50,000 deep",
          [] (auto& f)
          { writeText (f, propertiesWith ("<VALUE name=\"a\" val=\"" + repeated ("&lt;x&gt;", 50000) + "\"/>")); },
          true },
        { "binary value that loops", [] (auto& f) { writeBinary (f, "audioSetup", "<A><?x?>y</A>", false); }, true },
        { "compressed value that loops", [] (auto& f) { writeBinary (f, "audioSetup", " <A><?x?>y</A>", true); },
          true },
        { "binary text value", [] (auto& f) { writeBinary (f, "windowX", "12 < 13", false); }, false },
        { "compressed, expanding past 4 MB", [] (auto& f) { writeBinary (f, "k", repeated ("a", 5000000), true); },
          true },
        // Bounds: size, entries, text.
        { "larger than 4 MB", [] (auto& f) { writeBinary (f, "filterState", repeated ("A", 4200000), false); }, true },
        { "more entries than allowed",
          [] (auto& f)
          { writeText (f, propertiesWith (repeated ("<VALUE name=\"k\" val=\"\"/>", maxSettingsEntries + 1))); },
          true },
        { "not UTF-8", [] (auto& f) { f.replaceWithData ("<PROPERTIES>\xff</PROPERTIES>", 26); }, true },
        { "not XML", [] (auto& f) { writeText (f, "windowX=1"); }, true },
        { "empty", [] (auto& f) { f.create(); }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const ScratchFolder scratch;
        const auto file = scratch.settings();
        row.write (file);
        const auto before = bytesOf (file);
        const auto aside = asideOf (file, ".bad");

        const auto message = setAsideUnsafeSettings (file);
        EXPECT_EQ (message.has_value(), row.fails) << (message ? *message : juce::String());
        if (row.fails)
        {
            EXPECT_FALSE (file.exists());
            EXPECT_EQ (bytesOf (aside), before);
            EXPECT_TRUE (message && message->contains (file.getFullPathName())
                         && message->contains (aside.getFullPathName()));
        }
        else
        {
            EXPECT_EQ (bytesOf (file), before);
            EXPECT_FALSE (aside.exists());
        }
    }
}

TEST (SettingsFileCheck, FilesTheWrapperWritesStayAndAreRead)
{
    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary,
                               juce::PropertiesFile::storeAsCompressedBinary })
    {
        SCOPED_TRACE ((int) format);
        const ScratchFolder scratch;
        writeWithJuce (scratch.settings(), format, appEntries());

        EXPECT_FALSE (setAsideUnsafeSettings (scratch.settings()).has_value());
        juce::PropertiesFile read (scratch.settings(), settingsOptions ("Zelvaron"));
        EXPECT_EQ (read.getAllProperties().size(), appEntries().size());
        EXPECT_EQ (read.getIntValue ("windowX"), 123);
        EXPECT_EQ (read.getValue ("lastStateFile"), appEntries()["lastStateFile"]);
        EXPECT_NE (read.getXmlValue ("audioSetup"), nullptr);
    }
}

TEST (SettingsFileCheck, TakenNamesAreSkippedAndKept)
{
    const ScratchFolder scratch;
    const auto file = scratch.settings();
    writeText (file, "<PROPERTIES><?x?>y</PROPERTIES>");
    const auto first = asideOf (file, ".bad");
    const auto second = asideOf (file, ".bad-2");
    writeText (first, "older");
    // A broken link still takes its name.
    ASSERT_TRUE (scratch.folder.getChildFile ("gone").createSymbolicLink (second, false));

    const auto message = setAsideUnsafeSettings (file);
    ASSERT_TRUE (message.has_value());
    const auto third = asideOf (file, ".bad-3");
    EXPECT_TRUE (message->contains (third.getFullPathName())) << *message;
    EXPECT_EQ (third.loadFileAsString(), "<PROPERTIES><?x?>y</PROPERTIES>");
    EXPECT_EQ (first.loadFileAsString(), "older");
    EXPECT_TRUE (second.isSymbolicLink());
    EXPECT_FALSE (file.exists());
}

TEST (SettingsFileCheck, OnlyRegularFilesAreOpened)
{
    const ScratchFolder scratch;
    const auto file = scratch.settings();

    // Missing: nothing to do, nothing made.
    EXPECT_FALSE (setAsideUnsafeSettings (file).has_value());
    EXPECT_FALSE (file.exists());

    // A folder: JUCE reads nothing from it, and it is not the app's to move.
    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (setAsideUnsafeSettings (file).has_value());
    EXPECT_TRUE (file.isDirectory());
    ASSERT_TRUE (file.deleteRecursively());

    // A pipe would block JUCE's reader for ever; the check must not open it either.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (setAsideUnsafeSettings (file).has_value());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (asideOf (file, ".bad").exists());
}

TEST (SettingsFileCheck, TheWrapperFileIsInTheUsersConfigFolder)
{
    const zelv::test::ScopedTemporaryHome home;
    const auto files = settingsFiles (settingsOptions ("Zelvaron"));
    ASSERT_EQ (files.size(), 1); // the all-users file is the same one on Linux
    EXPECT_EQ (files[0], home.folder().getChildFile (".config/Zelvaron.settings"));
}
