/*
 * Turns a JSON recipe into a finished clip and refuses members it does not know. The recipe's kind
 * selects the sound or the song path; each refuses unknown members first, then fills a NoteSpec or
 * a Song, renders it, reads the finishing settings and applies them to the samples in place. Small
 * readers shared by both paths check presence, type and range, and report a fault as a RecipeError
 * that starts with the place it was found. The file entry point parses the JSON, hands it on and
 * puts the path in front of the message.
 */
#include "tools/synth/recipe.h"

#include "tools/synth/note_name.h"
#include "tools/synth/song.h"
#include "tools/synth/voices.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string_view>

namespace synth {

namespace {

using nlohmann::json;

// Expects `object` to be a JSON object already, which the callers check. Stops at the first member
// not in `known` and lists the accepted names in the message.
void refuseUnknown(const json& object, std::string_view where, std::initializer_list<std::string_view> known)
{
    for (const auto& [key, value] : object.items()) {
        bool ok = false;
        for (auto k : known) ok = ok || key == k;
        if (!ok) {
            std::string list;
            for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            throw RecipeError(std::string(where) + ": unknown member '" + key + "' (known: " + list + ")");
        }
    }
}

// The result refers into `object`, so it is valid only as long as that JSON lives. A member set to
// null counts as present and is left for the type checks to refuse.
const json& member(const json& object, std::string_view where, const char* name)
{
    auto it = object.find(name);
    if (it == object.end()) throw RecipeError(std::string(where) + ": missing member '" + name + "'");
    return *it;
}

double number(const json& value, std::string_view where, const char* name, bool positive)
{
    if (!value.is_number()) throw RecipeError(std::string(where) + ": '" + name + "' must be a number");
    const double v = value.get<double>();
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negatives.
    if (positive && !(v > 0.0)) throw RecipeError(std::string(where) + ": '" + name + "' must be greater than 0");
    return v;
}

double optionalNumber(const json& object, std::string_view where, const char* name, double fallback, bool positive)
{
    auto it = object.find(name);
    // The fallback applies only when the member is absent; a present value of the wrong type is an
    // error. The fallback itself is not checked.
    return it == object.end() ? fallback : number(*it, where, name, positive);
}

std::string text(const json& value, std::string_view where, const char* name)
{
    if (!value.is_string()) throw RecipeError(std::string(where) + ": '" + name + "' must be text");
    return value.get<std::string>();
}

Voice voiceOf(const json& object, std::string_view where)
{
    const std::string name = text(member(object, where, "voice"), where, "voice");
    auto voice = parseVoice(name);
    if (!voice) throw RecipeError(std::string(where) + ": unknown voice '" + name + "' (known: " + std::string(voiceNames()) + ")");
    return *voice;
}

// Reads the finishing members common to sounds and songs; only the default fade differs, so the
// caller passes it in. The loop flag is not set here but by the song path.
FinishOptions finishOf(const json& recipe, double defaultFadeMs)
{
    FinishOptions options;
    if (auto it = recipe.find("level"); it != recipe.end()) {
        const std::string name = text(*it, "recipe", "level");
        options.level = parseLevelKind(name);
        if (!options.level)
            throw RecipeError("recipe: unknown level '" + name + "' (known: " + levelKindNames() + ")");
        if (recipe.contains("peak_dbfs"))
            throw RecipeError("recipe: 'level' and 'peak_dbfs' exclude each other (a level sets the loudness)");
    }
    // With a level this always yields the default of -3, since the two members together were
    // refused above.
    options.peakDbfs = optionalNumber(recipe, "recipe", "peak_dbfs", -3.0, false);
    if (options.peakDbfs > 0.0) throw RecipeError("recipe: 'peak_dbfs' must be 0 or below (it is a level below full scale)");
    options.fadeMs = optionalNumber(recipe, "recipe", "fade_ms", defaultFadeMs, false);
    if (options.fadeMs < 0.0) throw RecipeError("recipe: 'fade_ms' must not be negative");
    options.attackMs = optionalNumber(recipe, "recipe", "attack_ms", 1.5, false);
    if (options.attackMs < 0.0 || options.attackMs > 50.0) throw RecipeError("recipe: 'attack_ms' must be between 0 and 50");
    options.limitDb = optionalNumber(recipe, "recipe", "limit_db", 0.0, false);
    if (options.limitDb < 0.0 || options.limitDb > 20.0) throw RecipeError("recipe: 'limit_db' must be between 0 and 20");
    return options;
}

// `where` names the track in each message, such as "melody" or "accompaniment 2".
Track trackOf(const json& object, const std::string& where)
{
    if (!object.is_object()) throw RecipeError(where + ": must be an object with 'voice' and 'notes'");
    refuseUnknown(object, where, {"voice", "gain", "decay", "strum_ms", "notes"});
    Track track;
    track.voice = voiceOf(object, where);
    track.gain = optionalNumber(object, where, "gain", 1.0, false);
    if (track.gain < 0.0) throw RecipeError(where + ": 'gain' must not be negative");
    // The const operator[] of the JSON library must not be used with a missing key, hence the
    // contains test. Without the member, decaySeconds stays empty, which means the natural decay.
    if (object.contains("decay")) track.decaySeconds = number(object["decay"], where, "decay", true);
    track.strumMs = optionalNumber(object, where, "strum_ms", 12.0, false);
    if (track.strumMs < 0.0 || track.strumMs > 1000.0) throw RecipeError(where + ": 'strum_ms' must be between 0 and 1000");

    const json& notes = member(object, where, "notes");
    std::vector<std::string> lines;
    if (notes.is_string()) {
        lines.push_back(notes.get<std::string>());
    } else if (notes.is_array()) {
        for (const auto& line : notes) lines.push_back(text(line, where, "notes"));
    } else {
        throw RecipeError(where + ": 'notes' must be text or a list of texts");
    }
    try {
        for (const auto& line : lines) {
            // Numbering carries on from the events already gathered, so an error position counts
            // through the whole track: after a first line of "C4 C4", the second line starts at 3.
            auto events = parseNotes(line, defaultPitch(track.voice), track.notes.size() + 1);
            track.notes.insert(track.notes.end(), events.begin(), events.end());
        }
    } catch (const std::invalid_argument& e) {
        // Rethrown as RecipeError to add the track's label and to give callers a single error type
        // to catch.
        throw RecipeError(where + ", " + e.what());
    }
    // An empty list gets this far without an error. Rests are events too, so a track of nothing
    // but rests passes.
    if (track.notes.empty()) throw RecipeError(where + ": 'notes' holds no notes");
    return track;
}

RenderedClip renderSound(const json& recipe)
{
    refuseUnknown(recipe, "recipe", {"kind", "voice", "note", "seconds", "decay", "seed", "level", "peak_dbfs", "fade_ms", "attack_ms",
                           "limit_db"});
    const Voice voice = voiceOf(recipe, "recipe");
    NoteSpec spec;
    const std::string note = text(member(recipe, "recipe", "note"), "recipe", "note");
    if (note == "x") {
        spec.frequency = defaultPitch(voice);
    } else {
        try {
            spec.frequency = noteFrequency(note);
        } catch (const std::invalid_argument& e) {
            throw RecipeError(std::string("recipe: 'note': ") + e.what());
        }
    }
    spec.seconds = number(member(recipe, "recipe", "seconds"), "recipe", "seconds", true);
    // Bounds the memory before rendering: 600 s at 48000 samples per second is 28.8 million
    // floats.
    if (spec.seconds > 600.0) throw RecipeError("recipe: 'seconds' must be at most 600");
    if (recipe.contains("decay")) spec.decaySeconds = number(recipe["decay"], "recipe", "decay", true);
    if (auto it = recipe.find("seed"); it != recipe.end()) {
        // The type test comes first, so 1.5 or text is never converted. An unsigned value too big
        // for int64 turns negative in the conversion and is refused by the lower bound.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 0xFFFFFFFFll)
            throw RecipeError("recipe: 'seed' must be a whole number from 0 to 4294967295");
        spec.seed = static_cast<std::uint32_t>(it->get<std::int64_t>());
    }

    // Braced initialisers run left to right, so the note is rendered before the finishing members
    // are read.
    RenderedClip clip{renderNote(voice, spec), finishOf(recipe, 30.0)};
    finish(clip.samples, clip.finish);
    return clip;
}

RenderedClip renderSongRecipe(const json& recipe)
{
    refuseUnknown(recipe, "recipe",
                  {"kind", "title", "tempo", "tail_seconds", "loop", "melody", "accompaniment", "level", "peak_dbfs",
                   "fade_ms", "attack_ms", "limit_db"});
    // The title is checked to be text and then dropped; it has no effect on the sound.
    if (recipe.contains("title")) text(recipe["title"], "recipe", "title");
    Song song;
    song.tempo = number(member(recipe, "recipe", "tempo"), "recipe", "tempo", true);
    song.tailSeconds = optionalNumber(recipe, "recipe", "tail_seconds", 1.5, false);
    if (song.tailSeconds < 0.0) throw RecipeError("recipe: 'tail_seconds' must not be negative");
    if (auto it = recipe.find("loop"); it != recipe.end()) {
        if (!it->is_boolean()) throw RecipeError("recipe: 'loop' must be true or false");
        song.loop = it->get<bool>();
    }
    // The melody has to go in first, because Song takes its first track as the melody.
    song.tracks.push_back(trackOf(member(recipe, "recipe", "melody"), "melody"));
    if (auto it = recipe.find("accompaniment"); it != recipe.end()) {
        if (!it->is_array()) throw RecipeError("recipe: 'accompaniment' must be a list of tracks");
        for (std::size_t i = 0; i < it->size(); ++i)
            song.tracks.push_back(trackOf((*it)[i], "accompaniment " + std::to_string(i + 1)));
    }
    // Needs every track parsed, yet must come before rendering. At tempo 100 a beat lasts 0.6 s,
    // so 1000 beats fill the 600 s and the default 1.5 s tail takes the song over.
    if (songSeconds(song) + song.tailSeconds > 600.0) throw RecipeError("recipe: the song is longer than 600 seconds");

    RenderedClip clip{renderSong(song), finishOf(recipe, 400.0)};
    // Must be set before finish runs, as finishOf leaves it alone.
    clip.finish.loop = song.loop;
    // Tests for the member, not its value, because fadeMs holds the 400 ms default even when the
    // recipe names none. So a loop with "fade_ms": 0 is refused, while "limit_db": 0 passes the
    // next check.
    if (song.loop && recipe.contains("fade_ms")) throw RecipeError("recipe: a loop has no fade ('fade_ms')");
    if (song.loop && clip.finish.limitDb > 0.0) throw RecipeError("recipe: a loop is not limited ('limit_db')");
    finish(clip.samples, clip.finish);
    return clip;
}

} // namespace

RenderedClip renderRecipe(const json& recipe)
{
    // Comes first because the member lookups that follow rely on having an object.
    if (!recipe.is_object()) throw RecipeError("recipe: must be a JSON object");
    const std::string kind = text(member(recipe, "recipe", "kind"), "recipe", "kind");
    if (kind == "sound") return renderSound(recipe);
    if (kind == "song") return renderSongRecipe(recipe);
    throw RecipeError("recipe: unknown kind '" + kind + "' (known: sound, song)");
}

RenderedClip renderRecipeFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) throw RecipeError(path.string() + ": cannot open the recipe");
    json recipe;
    try {
        recipe = json::parse(in);
    } catch (const json::parse_error& e) {
        throw RecipeError(path.string() + ": not valid JSON: " + e.what());
    }
    try {
        return renderRecipe(recipe);
    } catch (const RecipeError& e) {
        // Parse errors are thrown outside this try block, so the path is put in front only once,
        // as in "a.json: recipe: missing member 'voice'".
        throw RecipeError(path.string() + ": " + e.what());
    }
}

} // namespace synth
