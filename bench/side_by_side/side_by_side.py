#!/usr/bin/env python3
"""Side-by-side timing of vaultscope-cli against the tools people use today.

From one seeded description per profile this writes the same files as an RCF
archive (our own writer, rcf_pack.cpp over testing/RcfBuilder), an
uncompressed tar, a stored zip and a plain folder; then it times extraction
(vaultscope-cli extract, tar -xf, bsdtar -xf, 7z x, unzip, cp -r of the
folder), listing (vaultscope-cli list, tar -tf, 7z l, unzip -Z1) and searching
the data (vaultscope-cli grep -c against grep -r -c -F over the extracted
folder, with cat of the archive as the floor of reading it) with hyperfine on
a warm cache, a fresh destination for every run, records each
command's peak memory with /usr/bin/time, and writes medians, ratios and peak
memory into docs/performance.md.

Not part of the test suite: it takes a few minutes per profile and wants an
otherwise quiet machine.

    bench/side_by_side/side_by_side.py [--profiles small,scattered,large,listing]
        [--build build-cli] [--work /tmp/vaultscope-side-by-side] [--seed N] [--runs N]
        [--tools 'vaultscope-cli extract,tar -xf,...'] [--kinds extract,listing,search]
        [--doc docs/performance.md | --no-doc]
"""

import argparse
import datetime
import io
import json
import os
import platform
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import tarfile
import time
import zipfile

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
KIB = 1024
MIB = 1024 * 1024
# Bump when the way files are generated changes, so cached data are rebuilt.
GENERATOR_VERSION = 2
FIXED_MTIME = 1700000000  # 2023-11-14: plausible, so tar does not warn
SECTION_BEGIN = "<!-- side-by-side: begin (written by bench/side_by_side/side_by_side.py) -->"
SECTION_END = "<!-- side-by-side: end -->"
SECTION_HEADING = "## Side by side: vaultscope-cli, tar, bsdtar, 7-Zip, unzip and cp"
# What the search looks for: a word as a game's data might hold it. In the
# random bytes of the profiles it is as rare as any text of its length, so
# every tool reads everything; GREP_CHECK_TEXT, short enough to occur now and
# then, checks once that grep and vaultscope-cli find it in the same files.
GREP_TEXT = "texture"
GREP_CHECK_TEXT = "key"
KINDS = ("extract", "listing", "search")


class Profile:
    def __init__(self, name, title, files, folders, min_size, max_size, extract, runs, scattered=False,
                 files_of=None):
        self.name = name
        self.scattered = scattered  # archive order hops from folder to folder
        self.files_of = files_of or name  # the profile whose files (names, sizes, bytes) these are
        self.title = title
        self.files = files
        self.folders = folders
        self.min_size = min_size
        self.max_size = max_size
        self.extract = extract  # False: listing only
        self.runs = runs


PROFILES = {
    p.name: p
    for p in [
        Profile("small", "100,000 files of 0-8 KiB in 2,000 folders", 100_000, 2_000, 0, 8 * KIB, True, 5),
        Profile("scattered", "100,000 files of 0-8 KiB in 2,000 folders, archive order scattered over the folders",
                100_000, 2_000, 0, 8 * KIB, True, 5, scattered=True, files_of="small"),
        Profile("large", "20 files of about 50 MiB", 20, 4, 45 * MIB, 55 * MIB, True, 10),
        Profile("listing", "1,000,000 entries of 0-64 bytes in 20,000 folders (listing only)",
                1_000_000, 20_000, 0, 64, False, 5),
    ]
}


STARTED = time.monotonic()


def log(message):
    print(f"[side-by-side {time.monotonic() - STARTED:6.0f} s] {message}", file=sys.stderr, flush=True)


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, **kwargs)


# ----------------------------------------------------------------- tools


def ensure_tools(kinds):
    """Installs the peers from Debian when one is missing; returns the 7-Zip command."""
    wanted = {"hyperfine": "hyperfine", "/usr/bin/time": "time"}
    if "extract" in kinds or "listing" in kinds:
        wanted.update({"tar": "tar", "bsdtar": "libarchive-tools", "unzip": "unzip"})
    if "search" in kinds:
        wanted.update({"grep": "grep", "cat": "coreutils"})
    seven = shutil.which("7z") or shutil.which("7zz")
    missing = sorted({pkg for tool, pkg in wanted.items() if shutil.which(tool) is None})
    if seven is None and ("extract" in kinds or "listing" in kinds):
        missing.append("7zip")
    if missing:
        log("installing " + " ".join(missing))
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        run(sudo + ["apt-get", "update"])
        run(sudo + ["apt-get", "install", "-y"] + missing)
        seven = shutil.which("7z") or shutil.which("7zz")
    return seven


def build_tools(build_dir, work):
    log(f"building vaultscope-cli in {build_dir}")
    if not os.path.exists(os.path.join(build_dir, "build.ninja")) and not os.path.exists(
            os.path.join(build_dir, "Makefile")):
        run(["cmake", "-S", REPO, "-B", build_dir, "-G", "Ninja", "-DVS_WITH_GUI=OFF", "-DCMAKE_BUILD_TYPE=Release"])
    run(["cmake", "--build", build_dir, "--target", "vaultscope-cli"])
    cli = os.path.join(build_dir, "cli", "vaultscope-cli")

    pack = os.path.join(work, "rcf_pack")
    sources = [os.path.join(REPO, "bench", "side_by_side", "rcf_pack.cpp"),
               os.path.join(REPO, "testing", "RcfBuilder.cpp")]
    if not os.path.exists(pack) or any(os.path.getmtime(s) > os.path.getmtime(pack) for s in sources):
        log("building rcf_pack")
        run(["g++", "-std=c++20", "-O2", "-Wall", "-Wextra", "-Werror", "-I", REPO, "-o", pack] + sources)
    return cli, pack


def tool_versions(seven):
    def first_line(argv):
        try:
            out = subprocess.run(argv, capture_output=True, text=True).stdout.strip().splitlines()
            return next((line for line in out if line.strip()), "?")
        except OSError:
            return "?"

    return {
        "tar": first_line(["tar", "--version"]),
        "bsdtar": first_line(["bsdtar", "--version"]),
        "7-Zip": first_line([seven]),
        "unzip": first_line(["unzip", "-v"]),
        "cp": first_line(["cp", "--version"]),
        "hyperfine": first_line(["hyperfine", "--version"]),
    }


# ------------------------------------------------------------ generation


def describe(profile, seed):
    """The one description every format is written from: (path parts, size, pool offset) per file."""
    rng = random.Random(f"{seed}/{profile.files_of}")
    # Two levels of folders, about sqrt(n) wide each.
    top = max(1, int(profile.folders ** 0.5))
    folders = [f"d{i // top:03d}/s{i % top:03d}" for i in range(profile.folders)]
    pool_size = max(64 * MIB, profile.max_size + MIB)
    files = []
    for i in range(profile.files):
        size = rng.randint(profile.min_size, profile.max_size)
        offset = rng.randint(0, pool_size - size)
        folder = folders[rng.randrange(len(folders))]
        files.append((folder, f"f{i:07d}.bin", size, offset))
    # Folder by folder, as an archiver walking a tree writes them. (Scattered
    # over the folders in file order, every tool that extracts in archive order
    # loses locality in the file system against cp -r, which goes folder by folder.)
    files.sort(key=lambda f: (f[0], f[1]))
    pool = rng.randbytes(pool_size)
    if profile.scattered:
        scatter(files, rng)
    return files, pool_size, pool


def scatter(files, rng):
    """A random order in which no two consecutive files share a folder (as archives that were
    appended to over time, or sorted by type, have them)."""
    rng.shuffle(files)
    for i in range(1, len(files)):
        if files[i][0] != files[i - 1][0]:
            continue
        # Swap in a later file from another folder that also fits next to its new neighbours.
        for j in range(i + 1, len(files)):
            fits_here = files[j][0] != files[i - 1][0] and (i + 1 >= len(files) or files[j][0] != files[i + 1][0])
            fits_there = files[i][0] != files[j - 1][0] and (j + 1 >= len(files) or files[i][0] != files[j + 1][0])
            if fits_here and fits_there:
                files[i], files[j] = files[j], files[i]
                break


def generate(profile, seed, pack, work):
    """Writes archive.rcf, archive.tar, archive.zip and (for extraction) folder/ once per description."""
    base = os.path.join(work, f"{profile.name}-{seed}")
    stamp = os.path.join(base, "complete")
    paths = {k: os.path.join(base, v) for k, v in
             {"rcf": "archive.rcf", "tar": "archive.tar", "zip": "archive.zip", "folder": "folder"}.items()}
    if os.path.exists(stamp) and open(stamp).read().strip() == str(GENERATOR_VERSION):
        log(f"{profile.name}: using the data in {base}")
        return paths
    log(f"{profile.name}: writing {profile.files} files into {base}")
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(base)
    files, _, pool = describe(profile, seed)
    view = memoryview(pool)

    pool_path = os.path.join(base, "pool.bin")
    manifest_path = os.path.join(base, "manifest.txt")
    with open(pool_path, "wb") as out:
        out.write(pool)
    with open(manifest_path, "w", encoding="ascii") as out:
        for folder, name, size, offset in files:
            out.write(f"{offset} {size} {folder.replace('/', chr(92))}{chr(92)}{name}\n")
    run([pack, pool_path, manifest_path, paths["rcf"]])
    os.remove(manifest_path)

    # Only the files themselves, no folder entries: every format holds the
    # same entries, and the extractors make the folders as they go.
    with tarfile.open(paths["tar"], "w", format=tarfile.GNU_FORMAT) as tar:
        for folder, name, size, offset in files:
            info = tarfile.TarInfo(f"{folder}/{name}")
            info.size = size
            info.mtime = FIXED_MTIME
            info.mode = 0o644
            info.uid, info.gid = os.getuid(), os.getgid()
            tar.addfile(info, io.BytesIO(view[offset:offset + size]))
    with zipfile.ZipFile(paths["zip"], "w", compression=zipfile.ZIP_STORED, allowZip64=True) as archive:
        for folder, name, size, offset in files:
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=(2023, 11, 14, 22, 13, 20))
            info.compress_type = zipfile.ZIP_STORED  # what zip -0 writes
            info.external_attr = 0o100644 << 16
            archive.writestr(info, view[offset:offset + size])
    if profile.extract:
        for folder, name, size, offset in files:
            directory = os.path.join(paths["folder"], folder)
            os.makedirs(directory, exist_ok=True)
            with open(os.path.join(directory, name), "wb") as out:
                out.write(view[offset:offset + size])
    os.remove(pool_path)
    with open(stamp, "w") as out:
        out.write(str(GENERATOR_VERSION))
    return paths


# ----------------------------------------------------------- measurement


def verify(profile, cli, paths, work):
    """Once, untimed: vaultscope-cli lists and extracts what the others hold."""
    listed = subprocess.run([cli, "list", paths["rcf"]], check=True, capture_output=True).stdout
    tar_listed = subprocess.run(["tar", "-tf", paths["tar"]], check=True, capture_output=True).stdout
    ours = sorted(listed.decode().replace("\\", "/").splitlines())
    theirs = sorted(tar_listed.decode().splitlines())
    if ours != theirs:
        raise SystemExit(f"{profile.name}: vaultscope-cli and tar list different entries")
    if profile.extract:
        dest = os.path.join(work, "verify")
        shutil.rmtree(dest, ignore_errors=True)
        run([cli, "extract", "--quiet", paths["rcf"], dest])
        if subprocess.run(["diff", "-rq", paths["folder"], dest]).returncode != 0:
            raise SystemExit(f"{profile.name}: extraction differs from the folder")
        shutil.rmtree(dest)
    log(f"{profile.name}: vaultscope-cli agrees with tar and the folder")


def verify_search(profile, cli, paths):
    """Once, untimed: vaultscope-cli grep finds a text in the same files as grep -r."""
    ours = subprocess.run([cli, "grep", "-l", GREP_CHECK_TEXT, paths["rcf"]], capture_output=True)
    if ours.returncode not in (0, 1):
        raise SystemExit(f"{profile.name}: vaultscope-cli grep failed: {ours.stderr.decode()}")
    theirs = subprocess.run(["grep", "-r", "-l", "-F", GREP_CHECK_TEXT, "."], cwd=paths["folder"],
                            capture_output=True, env=dict(os.environ, LC_ALL="C"))
    prefix = paths["rcf"] + ":"
    found = sorted(line[len(prefix):].replace("\\", "/") for line in ours.stdout.decode().splitlines())
    expected = sorted(line[2:] for line in theirs.stdout.decode().splitlines())
    if found != expected:
        raise SystemExit(f"{profile.name}: vaultscope-cli grep and grep -r find {GREP_CHECK_TEXT!r} in different files")
    log(f"{profile.name}: vaultscope-cli grep and grep -r find {GREP_CHECK_TEXT!r} in the same {len(found)} files")


def search_commands(cli, paths):
    # grep in the C locale, its fastest: no multibyte checks on binary data.
    return [
        ("vaultscope-cli grep -c", [cli, "grep", "-c", GREP_TEXT, paths["rcf"]]),
        ("grep -r -c -F (folder)", ["env", "LC_ALL=C", "grep", "-r", "-c", "-F", GREP_TEXT, paths["folder"]]),
        ("cat (archive)", ["cat", paths["rcf"]]),
    ]


def commands(profile, cli, seven, paths, dest):
    extract = [
        ("vaultscope-cli extract", [cli, "extract", "--quiet", paths["rcf"], dest]),
        ("vaultscope-cli extract --jobs 1", [cli, "extract", "--quiet", "--jobs", "1", paths["rcf"], dest]),
        ("tar -xf", ["tar", "-xf", paths["tar"], "-C", dest]),
        ("bsdtar -xf", ["bsdtar", "-xf", paths["tar"], "-C", dest]),
        ("7z x", [seven, "x", "-y", "-bso0", "-bsp0", "-o" + dest, paths["zip"]]),
        ("unzip -q", ["unzip", "-q", paths["zip"], "-d", dest]),
        ("cp -r (folder)", ["cp", "-r", paths["folder"] + "/.", dest]),
    ]
    listing = [
        ("vaultscope-cli list", [cli, "list", paths["rcf"]]),
        ("tar -tf", ["tar", "-tf", paths["tar"]]),
        ("bsdtar -tf", ["bsdtar", "-tf", paths["tar"]]),
        ("7z l", [seven, "l", paths["zip"]]),
        ("unzip -Z1", ["unzip", "-Z1", paths["zip"]]),
    ]
    return (extract if profile.extract else []), listing


def warm_cache(paths):
    """Reads every input once, so that even the warm-up round starts from a warm cache."""
    for key in ("rcf", "tar", "zip"):
        with open(paths[key], "rb") as data:
            while data.read(8 * MIB):
                pass
    for directory, _, names in os.walk(paths["folder"]) if os.path.isdir(paths["folder"]) else []:
        for name in names:
            with open(os.path.join(directory, name), "rb") as data:
                data.read()


def hyperfine(named, runs, work, tag, prepare=None, found_nothing_ok=False):
    """Times every command `runs` times in rounds of one run each, all commands in turn, so that a
    slow spell of this shared machine falls on every tool alike instead of on one tool's block of
    runs. A first, untimed round warms up each command (and, for extraction, the file system)."""
    times = {name: [] for name, _ in named}
    export = os.path.join(work, f"hyperfine-{tag}-round.json")
    for round_number in range(runs + 1):
        argv = ["hyperfine", "--style", "none", "--runs", "1", "--export-json", export]
        # Listing needs no shell in between; extraction's prepare step does.
        argv += ["--prepare", prepare] if prepare else ["-N"]
        # A search that finds nothing ends with status 1, as grep's does.
        argv += ["--ignore-failure"] if found_nothing_ok else []
        # Each round starts with another command: whatever slows the start of a round (the
        # first timed round ran slower for whichever command came first) is shared out.
        shift = round_number % len(named)
        for name, command in named[shift:] + named[:shift]:
            argv += ["-n", name, shlex.join(command)]
        run(argv, stdout=sys.stderr)
        if round_number == 0:
            continue
        with open(export) as data:
            for result in json.load(data)["results"]:
                times[result["command"]].extend(result["times"])
    os.remove(export)
    with open(os.path.join(work, f"hyperfine-{tag}.json"), "w") as out:
        json.dump({"rounds": runs, "times": times}, out, indent=1)
    return {name: {"median": statistics.median(t), "mean": statistics.mean(t),
                   "stddev": statistics.stdev(t) if len(t) > 1 else 0.0, "min": min(t), "max": max(t)}
            for name, t in times.items()}


def peak_memory_kib(command, prepare, found_nothing_ok=False):
    if prepare:
        run(["sh", "-c", prepare])
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if out.returncode != 0 and not (found_nothing_ok and out.returncode == 1):
        raise subprocess.CalledProcessError(out.returncode, command)
    return int(out.stderr.strip().splitlines()[-1])


def measure(named, runs, work, tag, prepare=None, found_nothing_ok=False):
    timings = hyperfine(named, runs, work, tag, prepare, found_nothing_ok)
    rows = []
    for name, command in named:
        r = timings[name]
        rows.append({"name": name, "command": command, "median": r["median"], "mean": r["mean"],
                     "stddev": r.get("stddev") or 0.0, "min": r["min"], "max": r["max"],
                     "peak_kib": peak_memory_kib(command, prepare, found_nothing_ok)})
    return rows


# ---------------------------------------------------------------- report


def seconds(value):
    return f"{value * 1000:.1f} ms" if value < 1 else f"{value:.3f} s"


def memory(kib):
    return f"{kib / 1024:.1f} MiB"


def table(rows, ours_name, reference_name):
    ours = next(r for r in rows if r["name"] == ours_name)
    reference = next((r for r in rows if r["name"] == reference_name), None)
    head = "| Tool | Median | Mean ± σ | Range | Median / vaultscope-cli |"
    rule = "|---|---:|---:|---:|---:|"
    if reference:
        head += f" Median / {reference_name} |"
        rule += "---:|"
    head += " Peak RSS |"
    rule += "---:|"
    lines = [head, rule]
    for r in rows:
        cells = [f"`{r['name']}`", seconds(r["median"]), f"{seconds(r['mean'])} ± {seconds(r['stddev'])}",
                 f"{seconds(r['min'])} – {seconds(r['max'])}", f"{r['median'] / ours['median']:.2f}"]
        if reference:
            cells.append(f"{r['median'] / reference['median']:.2f}")
        cells.append(memory(r["peak_kib"]))
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def verdicts(results):
    lines = []

    def median(profile, kind, name):
        return next(r["median"] for r in results[profile][kind] if r["name"] == name)

    def fastest_peer(profile, kind, exclude):
        peers = [r for r in results[profile][kind] if r["name"] not in exclude]
        return min(peers, key=lambda r: r["median"])

    if "listing" in results and "listing" in results["listing"]:
        ours = median("listing", "listing", "vaultscope-cli list")
        best = fastest_peer("listing", "listing", {"vaultscope-cli list"})
        speedup = best["median"] / ours
        lines.append(f"- Listing 1,000,000 entries at least 2x faster than the fastest peer "
                     f"(`{best['name']}`, {seconds(best['median'])}): vaultscope-cli {seconds(ours)}, "
                     f"{speedup:.2f}x — **{'met' if speedup >= 2 else 'missed'}**.")
    ours_names = {"vaultscope-cli extract", "vaultscope-cli extract --jobs 1", "cp -r (folder)"}
    for name, what in (("small", "Small files, grouped by folder"), ("scattered", "Small files, scattered")):
        if name not in results or "extract" not in results[name]:
            continue
        ours = median(name, "extract", "vaultscope-cli extract")
        single = median(name, "extract", "vaultscope-cli extract --jobs 1")
        tar = median(name, "extract", "tar -xf")
        best = fastest_peer(name, "extract", ours_names)
        cp = median(name, "extract", "cp -r (folder)")
        lines.append(f"- {what}, default `--jobs`, at most 0.75x `tar -xf` ({seconds(tar)}): vaultscope-cli "
                     f"{seconds(ours)}, ratio {ours / tar:.2f} — **{'met' if ours <= 0.75 * tar else 'missed'}**.")
        lines.append(f"- {what}, `--jobs 1`, at most 1.0x `tar -xf`: vaultscope-cli {seconds(single)}, ratio "
                     f"{single / tar:.2f} — **{'met' if single <= tar else 'missed'}**.")
        lines.append(f"- {what}, no slower than the fastest peer (`{best['name']}`, "
                     f"{seconds(best['median'])}): ratio {ours / best['median']:.2f} — "
                     f"**{'met' if ours <= best['median'] else 'missed'}**; against `cp -r` ({seconds(cp)}): "
                     f"{ours / cp:.2f}.")
    for name in results:
        if "search" not in results[name]:
            continue
        ours = median(name, "search", "vaultscope-cli grep -c")
        grep = median(name, "search", "grep -r -c -F (folder)")
        cat = median(name, "search", "cat (archive)")
        lines.append(f"- Search, {PROFILES[name].title}, at most 0.5x `grep -r -c -F` ({seconds(grep)}): "
                     f"vaultscope-cli grep {seconds(ours)}, ratio {ours / grep:.2f} — "
                     f"**{'met' if ours <= 0.5 * grep else 'missed'}**; `cat` of the archive {seconds(cat)}.")
    if "large" in results and "extract" in results["large"]:
        ours = median("large", "extract", "vaultscope-cli extract")
        cp = median("large", "extract", "cp -r (folder)")
        lines.append(f"- Large files within 1.1x of `cp -r` ({seconds(cp)}): vaultscope-cli {seconds(ours)}, "
                     f"ratio {ours / cp:.2f} — **{'met' if ours <= 1.1 * cp else 'missed'}**.")
    return lines


def machine(work):
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    fs = subprocess.run(["df", "--output=fstype", work], capture_output=True, text=True).stdout.split()
    load = ", ".join(f"{value:.1f}" for value in os.getloadavg())
    return (f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}, {fs[-1] if fs else '?'} file system; "
            f"load average at the end {load}")


def render(results, profiles, seed, versions, argv, work):
    out = [SECTION_BEGIN, ""]
    out.append(f"Run on {datetime.date.today().isoformat()} by `{shlex.join(argv)}` (seed {seed}; data in "
               f"`{work}`): {machine(work)}.")
    out.append("Warm cache: every input is read once before its profile is timed. The commands run in "
               "rounds, one run of each command per round and each round starting with the next command, "
               "after one untimed warm-up round, so that a slow spell of the machine falls on all of them "
               "alike; the statistics are over the timed rounds. For extraction every run starts with an empty destination "
               "and nothing left to write back from the run before "
               "(`--prepare 'rm -rf DEST && mkdir DEST && sync'`, not timed). "
               "Peak RSS is `/usr/bin/time -f %M` of one more run. Every format holds the same files, "
               "written from one seeded description: the RCF archive by our own writer, the tar in GNU "
               "format and the zip with method \"stored\" (as `zip -0`) by Python's tarfile and zipfile, "
               "without folder entries.")
    out.append("")
    out.append("Versions: " + "; ".join(f"{k}: {v}" for k, v in versions.items()) + ".")
    out.append("")
    out.append("### Targets")
    out.append("")
    out.extend(verdicts(results))
    for name in profiles:
        profile = PROFILES[name]
        out += ["", f"### {profile.title}", ""]
        if profile.scattered:
            out.append("The same kind of files, written in an order in which no two consecutive entries share "
                       "a folder; the tar holds them in the same order, the folder for `cp -r` is the same tree.")
            out.append("")
        size = {k: os.path.getsize(v) for k, v in results[name]["paths"].items() if k != "folder"}
        out.append("Archive sizes: " + ", ".join(f"{k} {v / MIB:.1f} MiB" for k, v in size.items()) + ".")
        if "extract" in results[name]:
            out += ["", f"Extraction ({profile.runs} runs each):", ""]
            out += table(results[name]["extract"], "vaultscope-cli extract", "cp -r (folder)")
        if "listing" in results[name]:
            out += ["", f"Listing ({profile.runs} runs each, output to /dev/null):", ""]
            out += table(results[name]["listing"], "vaultscope-cli list", None)
        if "search" in results[name]:
            out += ["", f"Searching the data for \"{GREP_TEXT}\" ({profile.runs} runs each, output to /dev/null; "
                        "grep over the extracted folder, `LC_ALL=C`):", ""]
            out += table(results[name]["search"], "vaultscope-cli grep -c", "grep -r -c -F (folder)")
    out += ["", SECTION_END]
    return "\n".join(out) + "\n"


def write_doc(path, section):
    text = open(path).read() if os.path.exists(path) else "# Performance\n"
    if SECTION_BEGIN in text and SECTION_END in text:
        before, rest = text.split(SECTION_BEGIN, 1)
        after = rest.split(SECTION_END, 1)[1]
        text = before + section.rstrip("\n") + after
    elif SECTION_HEADING in text:
        head, tail = text.split(SECTION_HEADING, 1)
        text = head + SECTION_HEADING + "\n\n" + section + tail
    else:
        text = text.rstrip("\n") + "\n\n" + SECTION_HEADING + "\n\n" + section
    with open(path, "w") as out:
        out.write(text)
    log(f"wrote {path}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", default="small,scattered,large,listing")
    parser.add_argument("--build", default=os.path.join(REPO, "build-cli"))
    parser.add_argument("--work", default="/tmp/vaultscope-side-by-side")
    parser.add_argument("--seed", type=int, default=20260101)
    parser.add_argument("--runs", type=int, help="timed rounds, one run of each command per round (default: per profile)")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="multiply file and folder counts (a quick trial of the script itself)")
    parser.add_argument("--tools", help="time only these commands (names as in the tables, comma-separated)")
    parser.add_argument("--kinds", default=",".join(KINDS),
                        help="what to time: extract, listing, search (comma-separated)")
    parser.add_argument("--doc", default=os.path.join(REPO, "docs", "performance.md"))
    parser.add_argument("--no-doc", action="store_true", help="print the section instead of writing it")
    args = parser.parse_args()
    profiles = [p for p in args.profiles.split(",") if p]
    kinds = [k for k in args.kinds.split(",") if k]
    for kind in kinds:
        if kind not in KINDS:
            parser.error(f"unknown kind {kind}; known: {', '.join(KINDS)}")
    for name in profiles:
        if name not in PROFILES:
            parser.error(f"unknown profile {name}; known: {', '.join(PROFILES)}")
        if args.runs:
            PROFILES[name].runs = args.runs
        if args.scale != 1.0:
            PROFILES[name].files = max(1, int(PROFILES[name].files * args.scale))
            PROFILES[name].folders = max(1, int(PROFILES[name].folders * args.scale))
            PROFILES[name].name += f"-x{args.scale:g}"
            PROFILES[name].files_of += f"-x{args.scale:g}"

    os.makedirs(args.work, exist_ok=True)
    seven = ensure_tools(kinds)
    cli, pack = build_tools(os.path.abspath(args.build), args.work)
    dest = os.path.join(args.work, "dest")
    # The sync writes out what the run before left in the page cache, so that no command pays for
    # the writeback of another's files (with large files that decided the ratio more than the copy).
    prepare = f"rm -rf {shlex.quote(dest)} && mkdir {shlex.quote(dest)} && sync"

    results = {}
    for name in profiles:
        profile = PROFILES[name]
        paths = generate(profile, args.seed, pack, args.work)
        verify(profile, cli, paths, args.work)
        extract, listing = commands(profile, cli, seven, paths, dest)
        # The scattered profile holds the small one's files: searching them again says nothing new.
        search = search_commands(cli, paths) if profile.extract and not profile.scattered else []
        extract = extract if "extract" in kinds else []
        listing = listing if "listing" in kinds else []
        search = search if "search" in kinds else []
        if search:
            verify_search(profile, cli, paths)
        if args.tools:
            wanted = args.tools.split(",")
            extract = [c for c in extract if c[0] in wanted]
            listing = [c for c in listing if c[0] in wanted]
            search = [c for c in search if c[0] in wanted]
        results[name] = {"paths": paths}
        warm_cache(paths)
        if extract:
            log(f"{name}: timing extraction")
            results[name]["extract"] = measure(extract, profile.runs, args.work, f"{name}-extract", prepare)
            shutil.rmtree(dest, ignore_errors=True)
        if listing:
            log(f"{name}: timing listing")
            results[name]["listing"] = measure(listing, profile.runs, args.work, f"{name}-listing")
        if search:
            log(f"{name}: timing search")
            results[name]["search"] = measure(search, profile.runs, args.work, f"{name}-search",
                                               found_nothing_ok=True)

    section = render(results, profiles, args.seed, tool_versions(seven), ["bench/side_by_side/side_by_side.py"]
                     + sys.argv[1:], args.work)
    if args.no_doc:
        print(section)
    else:
        write_doc(args.doc, section)
        print(section)


if __name__ == "__main__":
    main()
