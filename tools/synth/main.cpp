// tb_synth: renders one sound recipe (JSON) to a 48 kHz 16-bit mono WAV file.
#include "tools/synth/finishing.h"
#include "tools/synth/recipe.h"
#include "tools/synth/wav_file.h"

#include <cstring>
#include <exception>
#include <iostream>

// Exit codes are 0 after success or help, 1 when rendering or writing throws or the clip is
// silent, and 2 for a wrong argument count.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: tb_synth RECIPE.json OUTPUT.wav\n"
                     "Renders a sound or song recipe to a 48 kHz, 16-bit PCM, mono WAV file.\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: tb_synth RECIPE.json OUTPUT.wav\n";
        return 2;
    }
    try {
        const auto clip = synth::renderRecipeFile(argv[1]);
        // peakOf gives 0 for an empty clip too, so both cases stop here, before writeWav is
        // called.
        if (synth::peakOf(clip.samples) <= 0.0f) {
            std::cerr << "tb_synth: " << argv[1] << ": the recipe renders to silence\n";
            return 1;
        }
        synth::writeWav(argv[2], clip.samples);
    } catch (const std::exception& e) {
        // A RecipeError from renderRecipeFile already starts with the path, so none is added.
        std::cerr << "tb_synth: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
