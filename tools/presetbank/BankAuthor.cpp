/*
 * Builds the factory preset bank and packs it into an archive. authorFactoryBank checks the patch
 * names, clears old documents, then writeBank drives one BankHost through every patch in turn: it
 * resets to defaults, applies the category base, then the patch's settings and routings, and
 * records the resulting plain values. Each document is written through PresetManager, reshaped
 * into an older parameter generation and sometimes given LF line ends. verifyBank then scrambles
 * the parameters, loads each document through the same library and compares it with the recorded
 * values. packFactoryBank separately zips the documents, flattened to their file names, together
 * with the ReadMe, using a fixed timestamp.
 */
#include "BankAuthor.h"

#include "FactoryPatches.h"
#include "presets/PresetManager.h"
#include "parameters/Parameters.h"
#include "parameters/ParameterHost.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <set>

namespace zelv::bank
{
namespace
{
const char* const presetExtension = ".zelvpreset";
const char* const readMeName = "ReadMe.txt";

// The bank mixes documents of the older parameter sets. An older document lacks
// the parameters added since (which then load at their defaults), the newest
// older one still carries three retired IDs. A patch only goes into an older
// form when that changes nothing it sets.
struct Generation
{
    std::vector<const char*> missing;
    std::vector<const char*> retired;
};

// Indexed by chooseGeneration with the patch index modulo the table size, so successive patches
// cycle through the four forms. Entry 2, with nothing missing or retired, is the current form and
// the fallback.
const std::vector<Generation>& generations()
{
    static const std::vector<Generation> table {
        { { "osc1_fx_pan", "fx_delay_stereo_ratio", "fx_reverb_predelay", "fx_reverb_eq_low", "fx_reverb_eq_mid",
            "fx_reverb_eq_high" },
          {} },
        { { "osc1_fx_pan", "fx_reverb_eq_low", "fx_reverb_eq_mid", "fx_reverb_eq_high" }, {} },
        { {}, {} },
        { {}, { "filter_slope", "fx_reverb_reverse", "fx_reverb_type" } },
    };
    return table;
}
// Must stay the index of the entry whose missing and retired lists are both empty, because a patch
// that does not fit its preferred form is written unchanged through it.
constexpr size_t currentGeneration = 2;

// 29 of the 107 documents keep the LF line ends they were first saved with.
bool usesLfLineEnds (size_t patchIndex) { return (patchIndex * 29) % 107 < 29; }

// The parameter store with a preset library, so the documents go through the
// application's own writer and reader.
class BankHost : public ParameterHost
{
public:
    // PresetManager is built over this host's apvts, so writing and loading act on the same
    // parameters that this host sets and reads.
    BankHost() : presets (apvts) {}

    // Keeps only ranged parameters, in getParameters() order. plainValues and verifyBank index
    // values by this order, so both sides must call it on the same host.
    std::vector<juce::RangedAudioParameter*> parameters() const
    {
        std::vector<juce::RangedAudioParameter*> list;
        for (auto* p : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                list.push_back (ranged);
        return list;
    }

    std::vector<float> plainValues() const
    {
        std::vector<float> values;
        // Converts each normalised value back to its real-world unit, so verifyBank compares plain
        // values.
        for (auto* p : parameters())
            values.push_back (p->convertFrom0to1 (p->getValue()));
        return values;
    }

    void resetToDefaults()
    {
        for (auto* p : parameters())
            p->setValueNotifyingHost (p->getDefaultValue());
    }

    PresetManager presets;
};

// Sets a parameter from a plain value and reads it back, failing when the range clamps or snaps it
// by more than 0.6% of its span. For a 0 to 1 range, asking for 1.5 stores 1.0, which is off by
// 0.5 against a tolerance of about 0.006, so the patch is rejected rather than silently changed.
juce::Result applyPlain (BankHost& host, const juce::String& id, float plain)
{
    auto* parameter = host.apvts.getParameter (id);
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter " + id);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    const auto& range = parameter->getNormalisableRange();
    const float stored = parameter->convertFrom0to1 (parameter->getValue());
    if (std::abs (stored - plain) > 0.006f * (range.end - range.start) + 1.0e-6f)
        return juce::Result::fail (id + " cannot hold " + juce::String (plain));
    return juce::Result::ok();
}

juce::Result applySetting (BankHost& host, const Setting& setting)
{
    // Numeric settings carry no text. Named settings are resolved to the index of that text in a
    // choice parameter's list.
    if (setting.text == nullptr)
        return applyPlain (host, setting.id, setting.value);

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (host.apvts.getParameter (setting.id));
    // A missing parameter, or one that is not a choice parameter, gives index -1 and is reported
    // the same way as an unknown choice text.
    const int index = choice != nullptr ? choice->choices.indexOf (setting.text) : -1;
    if (index < 0)
        return juce::Result::fail (juce::String ("no choice \"") + setting.text + "\" for " + setting.id);
    return applyPlain (host, setting.id, (float) index);
}

// slot is shared across calls, so the category base's routings take the first matrix slots and the
// patch's routings follow. Slots are numbered from 1 and may not pass numMatrixSlots.
juce::Result applyRoutes (BankHost& host, const std::vector<Route>& routes, int& slot)
{
    for (const auto& route : routes)
    {
        if (slot > zelv::params::numMatrixSlots)
            return juce::Result::fail ("more routings than matrix slots");

        const int source = modSourceNames().indexOf (route.source);
        const int destination = modDestNames().indexOf (route.destination);
        // Source index 0 is refused as well as unknown names. The destination must be known and
        // must not be modDestNone.
        if (source <= 0 || destination < 0 || destination == zelv::params::modDestNone)
            return juce::Result::fail (juce::String ("bad routing ") + route.source + " -> " + route.destination);

        // Each routing fills three parameters of its slot, named through modId. The source and
        // destination go in as list indexes.
        const std::pair<const char*, float> slotValues[] = { { "source", (float) source },
                                                             { "dest", (float) destination },
                                                             { "amount", route.amount } };
        for (const auto& [suffix, plain] : slotValues)
            if (auto result = applyPlain (host, zelv::params::modId (slot, suffix), plain); result.failed())
                return result;
        ++slot;
    }
    return juce::Result::ok();
}

const CategoryBase* baseFor (const juce::String& category)
{
    for (const auto& base : categoryBases())
        if (category == base.category)
            return &base;
    return nullptr;
}

juce::Result applyPatch (BankHost& host, const Patch& patch)
{
    const auto* base = baseFor (patch.category);
    if (base == nullptr || ! PresetManager::categories.contains (patch.category))
        return juce::Result::fail (juce::String ("unknown category ") + patch.category);

    // Resetting first means anything that neither the base nor the patch sets stays at its
    // default. chooseGeneration relies on this when it tests the missing parameters.
    host.resetToDefaults();
    // The base is applied before the patch, so a patch setting overrides a base setting for the
    // same ID.
    for (const auto* settings : { &base->settings, &patch.settings })
        for (const auto& setting : *settings)
            if (auto result = applySetting (host, setting); result.failed())
                return juce::Result::fail (juce::String (patch.name) + ": " + result.getErrorMessage());

    int slot = 1;
    for (const auto* routes : { &base->routes, &patch.routes })
        if (auto result = applyRoutes (host, *routes, slot); result.failed())
            return juce::Result::fail (juce::String (patch.name) + ": " + result.getErrorMessage());
    return juce::Result::ok();
}

bool isAtDefault (BankHost& host, const char* id)
{
    auto* parameter = host.apvts.getParameter (id);
    // Compares normalised values exactly. An ID unknown to the host counts as not at default, so
    // that generation is not chosen.
    return parameter != nullptr && parameter->getValue() == parameter->getDefaultValue();
}

// Prefers the patch index modulo four; for example, patch 5 prefers entry 1. That form is used
// only if every parameter it lacks sits at its default, since leaving a parameter out means it
// loads at its default; otherwise the current form is used. Entry 3 lacks nothing, so it is always
// taken when preferred.
size_t chooseGeneration (BankHost& host, size_t patchIndex)
{
    const size_t preferred = patchIndex % generations().size();
    const auto& missing = generations()[preferred].missing;
    const bool fits =
        std::all_of (missing.begin(), missing.end(), [&] (const char* id) { return isAtDefault (host, id); });
    return fits ? preferred : currentGeneration;
}

// Shapes the written state like a document of an older parameter set.
void applyGeneration (juce::XmlElement& state, const Generation& generation, BankHost& host)
{
    // Removing with true deletes the child element as well as unlinking it.
    for (const char* id : generation.missing)
        if (auto* param = state.getChildByAttribute ("id", id))
            state.removeChildElement (param, true);

    for (const char* id : generation.retired)
    {
        // The retired single slope switch followed the low-pass slope.
        const float value =
            juce::String (id) == "filter_slope" ? host.apvts.getRawParameterValue ("filter_slope_lp")->load() : 0.0f;
        auto* param = new juce::XmlElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", (double) value);

        // Counts the children whose id sorts at or before the retired ID and inserts there, so an
        // id-ordered list stays in order.
        int position = 0;
        for (auto* child : state.getChildIterator())
        {
            if (child->getStringAttribute ("id") > juce::String (id))
                break;
            ++position;
        }
        state.insertChildElement (param, position);
    }
}

juce::File documentFile (const juce::File& presetsFolder, const Patch& patch)
{
    return presetsFolder.getChildFile (patch.category).getChildFile (juce::String (patch.name) + presetExtension);
}

juce::Result checkNames()
{
    // The set spans every category, so names must be unique across the whole bank; packFactoryBank
    // flattens the folders and relies on this.
    std::set<juce::String> names;
    for (const auto& patch : factoryPatches())
    {
        const juce::String name (patch.name);
        // Rejects names that are empty, padded with whitespace, altered by making them a legal
        // file name, or starting with a dot or a tilde.
        if (name.isEmpty() || name != name.trim() || juce::File::createLegalFileName (name) != name
            || name.startsWithChar ('.') || name.startsWithChar ('~'))
            return juce::Result::fail ("unsuitable preset name \"" + name + "\"");
        if (! names.insert (name).second)
            return juce::Result::fail ("duplicate preset name \"" + name + "\"");
    }
    return juce::Result::ok();
}

juce::Result writeBank (BankHost& host, const juce::File& presetsFolder, std::vector<std::vector<float>>& intended)
{
    const auto& patches = factoryPatches();
    for (size_t i = 0; i < patches.size(); ++i)
    {
        const auto& patch = patches[i];
        if (auto result = applyPatch (host, patch); result.failed())
            return result;
        // Recorded right after applying and before any reshaping, in patch order. verifyBank
        // indexes these values with the same i.
        intended.push_back (host.plainValues());

        auto document = host.presets.createDocument (patch.name, patch.category);
        // The parameter state is the child named after the apvts state type. applyGeneration edits
        // it in place inside the document before it is written.
        auto* state = document->getChildByName (host.apvts.state.getType().toString());
        if (state == nullptr)
            return juce::Result::fail ("the writer produced no parameter state");
        applyGeneration (*state, generations()[chooseGeneration (host, i)], host);

        const auto file = documentFile (presetsFolder, patch);
        if (auto created = file.getParentDirectory().createDirectory(); created.failed())
            return created;
        if (! PresetManager::writeDocument (*document, file))
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        // Rewrites the file after writeDocument, turning CRLF pairs into LF. Indexes 0 and 4 get
        // LF, while index 1 keeps what the writer produced.
        if (usesLfLineEnds (i))
        {
            const auto text = file.loadFileAsString().replace ("\r\n", "\n");
            if (! file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return juce::Result::fail ("cannot write " + file.getFullPathName());
        }
    }
    return juce::Result::ok();
}

// Every document, read back through the library, must set every parameter as
// its patch intends, whatever the parameters held before.
juce::Result verifyBank (BankHost& host, const juce::File& presetsFolder,
                         const std::vector<std::vector<float>>& intended)
{
    // A fixed seed makes every run scramble the parameters the same way, so a failure reproduces.
    juce::Random random (4711);
    const auto& patches = factoryPatches();
    for (size_t i = 0; i < patches.size(); ++i)
    {
        // Scrambling before each load means a parameter the document leaves out only matches if
        // loading itself restores it, such as the default of a parameter dropped by an older
        // generation.
        for (auto* p : host.parameters())
            p->setValueNotifyingHost (random.nextFloat());

        PresetManager::Preset entry;
        entry.file = documentFile (presetsFolder, patches[i]);
        entry.name = "unnamed";
        // The name that load returns must equal the patch name, or the read counts as failed.
        if (host.presets.load (entry) != patches[i].name)
            return juce::Result::fail (juce::String ("cannot read back ") + patches[i].name);

        // Plain values go through text exactly; only the normalising step may move the last bit.
        const auto readBack = host.plainValues();
        const auto parameters = host.parameters();
        // The tolerance is relative to the intended value, or an absolute 1e-6 for magnitudes
        // below 1. For example, an intended 2000 allows a difference of 0.002.
        for (size_t p = 0; p < parameters.size(); ++p)
            if (std::abs (readBack[p] - intended[i][p]) > 1.0e-6f * std::max (1.0f, std::abs (intended[i][p])))
                return juce::Result::fail (juce::String (patches[i].name) + " reads back a different "
                                           + parameters[p]->paramID);
    }
    return juce::Result::ok();
}
} // namespace

juce::Result authorFactoryBank (const juce::File& presetsFolder)
{
    // Names are checked before anything is deleted, so a bad table leaves the existing documents
    // in place.
    if (auto result = checkNames(); result.failed())
        return result;

    // Deletes every preset document in the folder and all its subfolders, so documents of renamed
    // or removed patches do not survive. Other files, such as the ReadMe, stay.
    if (presetsFolder.isDirectory())
        for (const auto& stale : presetsFolder.findChildFiles (
                 juce::File::findFiles, true, juce::String ("*") + presetExtension, juce::File::FollowSymlinks::no))
            stale.deleteFile();

    // One host serves both writing and verifying. writeBank fills intended and verifyBank consumes
    // it.
    BankHost host;
    std::vector<std::vector<float>> intended;
    if (auto result = writeBank (host, presetsFolder, intended); result.failed())
        return result;
    return verifyBank (host, presetsFolder, intended);
}

juce::Result packFactoryBank (const juce::File& presetsFolder, const juce::File& archive)
{
    auto files = presetsFolder.findChildFiles (juce::File::findFiles, true, juce::String ("*") + presetExtension,
                                               juce::File::FollowSymlinks::no);
    if (files.isEmpty())
        return juce::Result::fail ("no preset documents in " + presetsFolder.getFullPathName());

    // Sorting by bare file name fixes the entry order regardless of folder listing order and
    // brings equal names together. The archive stores only file names, so the same name in two
    // categories would collide.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    for (int i = 1; i < files.size(); ++i)
        if (files[i].getFileName() == files[i - 1].getFileName())
            return juce::Result::fail ("two documents named " + files[i].getFileName());

    const auto readMe = presetsFolder.getChildFile (readMeName);
    if (! readMe.existsAsFile())
        return juce::Result::fail ("missing " + readMe.getFullPathName());
    // Added after sorting, so the ReadMe is always the last entry.
    files.add (readMe);

    // A fixed time keeps the archive identical from build to build.
    const juce::Time fixedTime (2024, 0, 1, 0, 0, 0, 0, true);
    juce::ZipFile::Builder builder;
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return juce::Result::fail ("cannot read " + file.getFullPathName());
        // The stream keeps its own copy of the bytes (true). Level 9 is the strongest deflate
        // setting.
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, file.getFileName(), fixedTime);
    }

    juce::MemoryOutputStream zip;
    // The archive is built fully in memory before the target file is touched.
    if (! builder.writeToStream (zip, nullptr))
        return juce::Result::fail ("cannot build the archive");
    if (auto created = archive.getParentDirectory().createDirectory(); created.failed())
        return created;
    if (! archive.replaceWithData (zip.getData(), zip.getDataSize()))
        return juce::Result::fail ("cannot write " + archive.getFullPathName());
    return juce::Result::ok();
}
} // namespace zelv::bank
