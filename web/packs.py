#!/usr/bin/env python3
"""Packs the browser build's resources so that the first download holds only what the first
screens need.

The resources (a folder laid out as the page's /assets: build/ for the generated files,
source/ for the authored ones) go into packs, each a plain concatenation of files described
in packs.json:

- start@T: everything that is not a picture or a sound (scenes, templates, tables, texts,
  fonts, sprite settings), and the pictures and sounds that the start-up scenes name (found by
  following every string of those scenes and the templates they name);
- pictures@T: the other pictures;
- sounds: the other sounds.

T is a density tier: 50 and 100 hold, of every picture, only the copy that a screen of at most
that many pixels per world unit draws (the smallest copy with at least that density); "full"
holds the full sizes only. Where the copy drawn is not the full size, the full size's file is
its header alone: the engine reads a picture's size from it and draws its copies, never it.
The page picks a tier from its canvas's real pixel size and ratio.

Usage: packs.py RESOURCES OUTDIR --build-id ID --first-scene NAME [--first-scene NAME ...]
"""
import argparse
import json
import os
import struct
import sys
import zlib

TIERS = [50, 100, "full"]
PICTURE, SOUND = ".png", ".wav"
# What a resource path in a scene may name, tried in this order (as the engine does).
EXTENSIONS = [".png", ".wav", ".json", ".txt", ".xml", ".ttf"]
# Files the program never reads: the speech renderer's intermediate files.
SKIPPED = ("build/speech/",)
TOLERANCE = 0.98  # a copy within 2 % of the density counts as enough (the engine's rule)
# The toy's cameras show the design screen at this many pixels per world unit (an
# orthographic size of half its height over 100); the page scales it to its canvas.
DESIGN_PIXELS_PER_UNIT = 100


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        sys.exit(f"packs: {path} is not a PNG picture")
    return struct.unpack(">II", head[16:24])


def header_only_png(width, height):
    """A PNG of the picture's size with no pixels: its signature, header and end."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + chunk(b"IEND", b"")


def gather(root):
    files = []
    for top in ("build", "source"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if not rel.startswith(SKIPPED):
                    files.append(rel)
    return sorted(files)


def pixels_per_unit(root, picture):
    """The full size's density: its sprite settings' pixelsPerUnit, else 100."""
    stem = picture[len("build/"):-len(PICTURE)]
    for top in ("source", "build"):
        sidecar = os.path.join(root, top, stem + ".sprite.json")
        if os.path.isfile(sidecar):
            try:
                with open(sidecar, encoding="utf-8") as f:
                    value = json.load(f).get("pixelsPerUnit", 100)
                if isinstance(value, (int, float)) and value > 0:
                    return float(value)
            except (OSError, ValueError):
                pass
    return 100.0


def pictures_by_stem(files):
    """Each full-size picture with its copies: {full: [(density, file), ...]}."""
    out = {}
    for f in files:
        if not f.endswith(PICTURE) or "@" in os.path.basename(f):
            continue
        out[f] = []
    for f in files:
        base = os.path.basename(f)
        if not f.endswith(PICTURE) or "@" not in base:
            continue
        stem, density = base[:-len(PICTURE)].rsplit("@", 1)
        full = os.path.join(os.path.dirname(f), stem + PICTURE).replace(os.sep, "/")
        if full in out and density.isdigit():
            out[full].append((int(density), f))
    return out


def drawn_copy(root, full, copies, tier):
    """The file a screen of the tier's density draws of a picture (the engine's choice)."""
    if tier == "full" or not copies:
        return full
    best = full
    best_density = pixels_per_unit(root, full)
    for density, f in copies:
        if density >= tier * TOLERANCE and density < best_density:
            best, best_density = f, density
    return best


def named_in(root, scene_files):
    """Every file that the scenes name, following templates and other files they name."""
    found, todo = set(), list(scene_files)
    while todo:
        f = todo.pop()
        if f in found:
            continue
        found.add(f)
        if not f.endswith(".json"):
            continue
        with open(os.path.join(root, f), encoding="utf-8") as fh:
            document = json.load(fh)
        strings = []
        stack = [document]
        while stack:
            v = stack.pop()
            if isinstance(v, dict):
                stack.extend(v.values())
            elif isinstance(v, list):
                stack.extend(v)
            elif isinstance(v, str) and 0 < len(v) < 300 and not v.startswith("/") and ".." not in v:
                strings.append(v)
        for s in strings:
            for top in ("build", "source"):
                for ext in [""] + EXTENSIONS:
                    candidate = f"{top}/{s}{ext}"
                    if os.path.isfile(os.path.join(root, candidate)):
                        todo.append(candidate)
    return found


def write_pack(out_dir, name, root, entries):
    """entries: [(path in /assets, source file or bytes)]. Returns the pack's record."""
    listed, offset = [], 0
    with open(os.path.join(out_dir, name + ".pack"), "wb") as pack:
        for path, what in entries:
            data = what if isinstance(what, bytes) else open(os.path.join(root, what), "rb").read()
            pack.write(data)
            listed.append([path, offset, len(data)])
            offset += len(data)
    return {"file": name + ".pack", "bytes": offset, "files": listed}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("resources")
    parser.add_argument("out")
    parser.add_argument("--build-id", required=True)
    parser.add_argument("--first-scene", action="append", required=True,
                        help="a scene (its name in the project's scene list) that runs from the first pack")
    args = parser.parse_args()
    root = args.resources
    files = gather(root)
    with open(os.path.join(root, "source/project.json"), encoding="utf-8") as f:
        project = json.load(f)
    scene_list = {s["name"]: s["path"] for s in project["scenes"]}
    missing = [n for n in args.first_scene if n not in scene_list]
    if missing:
        sys.exit(f"packs: {', '.join(missing)}: not in the scene list ({', '.join(scene_list)})")
    first_named = named_in(root, [f"source/{scene_list[n]}" for n in args.first_scene])
    pictures = pictures_by_stem(files)
    copy_files = {f for copies in pictures.values() for _, f in copies}
    media = [f for f in files if f.endswith((PICTURE, SOUND))]
    common = [f for f in files if f not in media]
    sounds_first = [f for f in media if f.endswith(SOUND) and f in first_named]
    sounds_rest = [f for f in media if f.endswith(SOUND) and f not in first_named]
    # Pictures a scene names by their full size; a copy goes with its full size.
    pictures_first = [f for f in pictures if f in first_named]
    pictures_rest = [f for f in pictures if f not in first_named]
    loose = [f for f in media if f.endswith(PICTURE) and f not in pictures and f not in copy_files]
    pictures_rest += loose

    def picture_entries(fulls, tier):
        entries = []
        for full in fulls:
            if full not in pictures:  # a picture named like a copy with no full size beside it
                entries.append((full, full))
                continue
            drawn = drawn_copy(root, full, pictures[full], tier)
            if drawn == full:
                entries.append((full, full))
            else:
                entries.append((full, header_only_png(*png_size(os.path.join(root, full)))))
                entries.append((drawn, drawn))
        return entries

    os.makedirs(args.out, exist_ok=True)
    index = {"build": args.build_id, "firstScenes": args.first_scene, "designScreen": project["designScreen"],
             "designPixelsPerUnit": DESIGN_PIXELS_PER_UNIT, "tiers": {}, "packs": {}}
    for tier in TIERS:
        t = str(tier)
        start = [(f, f) for f in common] + [(f, f) for f in sounds_first] + picture_entries(pictures_first, tier)
        index["packs"][f"start@{t}"] = write_pack(args.out, f"start@{t}", root, start)
        index["packs"][f"pictures@{t}"] = write_pack(args.out, f"pictures@{t}", root, picture_entries(pictures_rest, tier))
        index["tiers"][t] = {"first": f"start@{t}", "background": [f"pictures@{t}", "sounds"]}
    index["packs"]["sounds"] = write_pack(args.out, "sounds", root, [(f, f) for f in sounds_rest])
    with open(os.path.join(args.out, "packs.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
