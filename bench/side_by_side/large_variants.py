#!/usr/bin/env python3
"""Why 20 large files extract at one ratio to `cp -r` on one generated set and at another elsewhere.

Writes the large profile's 20 files of about 50 MiB in several variants that differ in one property
each from the side-by-side data (content, sizes, where the entries' data start in the archive, how
the folder for `cp -r` was written, the destination's file system, the page cache), then times
`vaultscope-cli extract` against `cp -r` of the folder on each, in interleaved rounds as
side_by_side.py does, and prints medians and ratios as a Markdown table.

    bench/side_by_side/large_variants.py [--build build-cli] [--work /tmp/vaultscope-large-variants]
        [--runs 8] [--variants random-packed,zeros-sparse,...]

Not part of the test suite; it writes about 2 GB per variant.
"""

import argparse
import os
import random
import shlex
import shutil
import statistics

import side_by_side as sbs

MIB = sbs.MIB
PAGE = 4096
FILES = 20


class Variant:
    def __init__(self, name, what, content="random", page_sizes=False, align=1, sparse_folder=False,
                 tmpfs=False, cold=False, data=None):
        self.name = name
        self.data = data or name  # the variant whose files these are
        self.what = what
        self.content = content  # "random" or "zeros"
        self.page_sizes = page_sizes  # every size a multiple of the page size
        self.align = align  # entries' data start at multiples of this in the archive
        self.sparse_folder = sparse_folder  # the folder's all-zero files are holes only
        self.tmpfs = tmpfs  # both destinations on /dev/shm
        self.cold = cold  # the inputs are dropped from the page cache before every run


VARIANTS = {
    v.name: v
    for v in [
        Variant("random-packed", "random bytes, sizes 45-55 MiB, data packed (the side-by-side set)"),
        Variant("random-aligned", "as random-packed, every entry's data at a page boundary", align=PAGE),
        Variant("random-page-sizes", "as random-packed, sizes whole pages (data still packed)",
                page_sizes=True),
        Variant("zeros-packed", "all-zero bytes, written out in the folder as well", content="zeros"),
        Variant("zeros-sparse", "all-zero bytes, the folder's files made with truncate (holes)",
                content="zeros", sparse_folder=True),
        Variant("random-tmpfs", "as random-packed, destinations on tmpfs", tmpfs=True, data="random-packed"),
        Variant("random-cold", "as random-packed, archive and folder evicted from the page cache "
                "before every run", cold=True, data="random-packed"),
    ]
}


def describe(variant, seed):
    rng = random.Random(f"{seed}/large")
    sizes = []
    for _ in range(FILES):
        size = rng.randint(45 * MIB, 55 * MIB)
        sizes.append(size // PAGE * PAGE if variant.page_sizes else size)
    return sizes


def generate(variant, seed, pack, work):
    variant = VARIANTS[variant.data]
    base = os.path.join(work, variant.name)
    stamp = os.path.join(base, "complete")
    paths = {"rcf": os.path.join(base, "archive.rcf"), "folder": os.path.join(base, "folder")}
    if os.path.exists(stamp):
        return paths
    sbs.log(f"{variant.name}: writing")
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(paths["folder"])
    sizes = describe(variant, seed)
    pool_size = max(sizes) + MIB
    pool = random.Random(f"{seed}/pool").randbytes(pool_size) if variant.content == "random" else bytes(pool_size)
    rng = random.Random(f"{seed}/offsets")
    offsets = [rng.randint(0, pool_size - size) if variant.content == "random" else 0 for size in sizes]
    pool_path = os.path.join(base, "pool.bin")
    manifest_path = os.path.join(base, "manifest.txt")
    with open(pool_path, "wb") as out:
        out.write(pool)
    with open(manifest_path, "w") as out:
        for i, (size, offset) in enumerate(zip(sizes, offsets)):
            out.write(f"{offset} {size} d{i % 4}\\f{i:02d}.bin\n")
    sbs.run([pack, "--align", str(variant.align), pool_path, manifest_path, paths["rcf"]])
    for i, (size, offset) in enumerate(zip(sizes, offsets)):
        folder = os.path.join(paths["folder"], f"d{i % 4}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i:02d}.bin"), "wb") as out:
            if variant.sparse_folder:
                out.truncate(size)
            else:
                out.write(memoryview(pool)[offset:offset + size])
    os.remove(pool_path)
    os.remove(manifest_path)
    with open(stamp, "w") as out:
        out.write("1")
    return paths


def evict_command(paths):
    """A shell command that drops these inputs (and nothing else) from the page cache."""
    script = ("import os,sys\n"
              "for top in sys.argv[1:]:\n"
              " for d,_,ns in (os.walk(top) if os.path.isdir(top) else [('', [], [top])]):\n"
              "  for n in ns:\n"
              "   f=os.open(os.path.join(d,n),os.O_RDONLY); os.posix_fadvise(f,0,0,os.POSIX_FADV_DONTNEED); os.close(f)\n")
    return shlex.join(["python3", "-c", script, paths["rcf"], paths["folder"]])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(sbs.REPO, "build-cli"))
    parser.add_argument("--work", default="/tmp/vaultscope-large-variants")
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--seed", type=int, default=20260101)
    parser.add_argument("--variants", default=",".join(VARIANTS))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    cli, pack = sbs.build_tools(os.path.abspath(args.build), args.work)

    rows = []
    for name in args.variants.split(","):
        variant = VARIANTS[name]
        paths = generate(variant, args.seed, pack, args.work)
        dest = os.path.join("/dev/shm" if variant.tmpfs else args.work, "large-variants-dest")
        prepare = f"rm -rf {shlex.quote(dest)} && mkdir {shlex.quote(dest)}"
        if variant.cold:
            prepare += " && " + evict_command(paths)
        else:
            sbs.warm_cache({"rcf": paths["rcf"], "tar": paths["rcf"], "zip": paths["rcf"], "folder": paths["folder"]})
        named = [("vaultscope-cli extract", [cli, "extract", "--quiet", paths["rcf"], dest]),
                 ("cp -r (folder)", ["cp", "-r", paths["folder"] + "/.", dest])]
        sbs.log(f"{name}: timing")
        timings = sbs.hyperfine(named, args.runs, args.work, f"large-{name}", prepare)
        shutil.rmtree(dest, ignore_errors=True)
        ours = timings["vaultscope-cli extract"]["median"]
        cp = timings["cp -r (folder)"]["median"]
        rows.append(f"| `{name}` | {variant.what} | {sbs.seconds(ours)} | {sbs.seconds(cp)} | {ours / cp:.2f} |")
        sbs.log(rows[-1])

    print(f"Medians of {args.runs} interleaved rounds; load average at the end "
          f"{', '.join(f'{v:.1f}' for v in os.getloadavg())}.\n")
    print("| Variant | What differs | vaultscope-cli extract | cp -r | Ratio |")
    print("|---|---|---:|---:|---:|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
