#!/usr/bin/env python3
"""Checks that the folders of src/ include each other only as their targets link.

The facts come from the build files, written once: each folder's CMakeLists.txt
builds one library kv_<name> and names in target_link_libraries the libraries
it uses; src/CMakeLists.txt links the program. A file of a folder may include
headers of its own folder and of the folders whose libraries its target names,
and a target names only libraries whose headers its folder includes.
The folders' includes must not form a cycle, and the table in the developer's
guide must say the same as the build files.

Usage: check_layers.py SOURCE_ROOT       check src/ and docs/developer-guide.md
       check_layers.py SOURCE_ROOT --table  print the guide's table
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ADD_LIBRARY = re.compile(r'add_library\(\s*(kv_\w+)')
ADD_EXECUTABLE = re.compile(r'add_executable\(\s*([\w-]+)')
PROGRAM_FOLDER = "."  # src/ itself: the entry point
TABLE_START = "<!-- layers table: begin -->"
TABLE_END = "<!-- layers table: end -->"
TABLE_ROW = re.compile(r'^\|\s*`src/([^`]*)`\s*\|\s*`([\w-]+)`\s*\|(.*)\|\s*$')


def read(path):
    with open(path, encoding='utf-8', errors='replace') as file:
        return file.read()


def strip_comments(text):
    return re.sub(r'#[^\n]*', '', text)


def link_libraries(text, target):
    """The kv_ libraries that target_link_libraries(target ...) names."""
    names = []
    for match in re.finditer(r'target_link_libraries\(\s*' + re.escape(target) + r'\b([^)]*)\)', text):
        names += [w for w in match.group(1).split() if w.startswith('kv_') and w != 'kv_options']
    return names


def read_targets(src):
    """{folder: (target, [linked kv_ targets])} and {target: folder}."""
    folders = {}
    for name in sorted(os.listdir(src)):
        path = os.path.join(src, name, 'CMakeLists.txt')
        if not os.path.isfile(path):
            continue
        text = strip_comments(read(path))
        libraries = ADD_LIBRARY.findall(text)
        if len(libraries) != 1:
            raise SystemExit(f"src/{name}/CMakeLists.txt builds {len(libraries)} libraries; "
                             "each folder builds exactly one")
        folders[name] = (libraries[0], link_libraries(text, libraries[0]))
    root = os.path.join(src, 'CMakeLists.txt')
    if os.path.isfile(root):
        text = strip_comments(read(root))
        programs = ADD_EXECUTABLE.findall(text)
        if programs:
            folders[PROGRAM_FOLDER] = (programs[0], link_libraries(text, programs[0]))
    owner = {target: folder for folder, (target, _) in folders.items()}
    return folders, owner


def allowed_folders(folders, owner):
    """{folder: sorted folders it may include}, from the linked targets."""
    allowed = {}
    problems = []
    for folder, (target, links) in folders.items():
        reach = set()
        for link in links:
            if link not in owner:
                problems.append(f"{target} links {link}, which no folder of src/ builds")
                continue
            reach.add(owner[link])
        allowed[folder] = sorted(reach)
    return allowed, problems


def source_files(src, folder):
    base = os.path.join(src, folder)
    names = sorted(os.listdir(base))
    if folder == PROGRAM_FOLDER:
        names = [n for n in names if os.path.isfile(os.path.join(base, n))]
    for name in names:
        if name.endswith(('.h', '.cpp', '.in')):
            yield os.path.join(base, name)


def included_folders(src, folders):
    """{folder: {included folder: first file:line that includes it}}."""
    includes = {}
    for folder in folders:
        seen = {}
        for path in source_files(src, folder):
            text = read(path)
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                if '/' not in header:
                    continue  # beside the file, in its own folder
                other = header.split('/', 1)[0]
                if other != folder:
                    line = text.count('\n', 0, match.start()) + 1
                    seen.setdefault(other, f"{os.path.relpath(path, os.path.dirname(src))}:{line}")
        includes[folder] = seen
    return includes


def find_cycle(graph):
    """One cycle of the graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 'open':
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def folder_label(folder):
    return 'src/' if folder == PROGRAM_FOLDER else f'src/{folder}/'


def table(folders, allowed):
    rows = ['| Folder | Target | May include |', '|---|---|---|']
    for folder in sorted(folders, key=lambda f: (f == PROGRAM_FOLDER, f)):
        may = ', '.join(f'`{f}`' for f in allowed[folder]) or '—'
        rows.append(f'| `{folder_label(folder)}` | `{folders[folder][0]}` | {may} |')
    return '\n'.join(rows)


def documented_table(guide):
    text = read(guide)
    if TABLE_START not in text or TABLE_END not in text:
        return None
    return text.split(TABLE_START, 1)[1].split(TABLE_END, 1)[0].strip()


def check(root):
    src = os.path.join(root, 'src')
    folders, owner = read_targets(src)
    allowed, problems = allowed_folders(folders, owner)
    includes = included_folders(src, folders)
    for folder, seen in sorted(includes.items()):
        for other, where in sorted(seen.items()):
            if other not in folders:
                problems.append(f"{where} includes {other}/, which is no folder of src/")
            elif other not in allowed[folder]:
                problems.append(f"{where}: {folder_label(folder)} includes {other}/, but "
                                f"{folders[folder][0]} does not link {folders[other][0]}")
        for unused in sorted(set(allowed[folder]) - set(seen)):
            problems.append(f"{folders[folder][0]} links {folders[unused][0]}, but "
                            f"{folder_label(folder)} includes nothing of {unused}/")
    cycle = find_cycle({f: set(s) for f, s in includes.items()})
    if cycle:
        problems.append("folders include each other in a cycle: " + " -> ".join(cycle))
    link_cycle = find_cycle(allowed)
    if link_cycle:
        problems.append("targets link each other in a cycle: " + " -> ".join(link_cycle))
    guide = os.path.join(root, 'docs', 'developer-guide.md')
    if os.path.isfile(guide):
        written = documented_table(guide)
        expected = table(folders, allowed)
        if written is None:
            problems.append("docs/developer-guide.md has no layers table between "
                            f"{TABLE_START} and {TABLE_END}")
        elif written != expected:
            problems.append("the layers table of docs/developer-guide.md differs from the build "
                            "files; it should read:\n" + expected)
    return folders, allowed, problems


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folders, allowed, problems = check(argv[1])
    if '--table' in argv[2:]:
        print(table(folders, allowed))
        return 0
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f"{len(folders)} folders include only what their targets link, without a cycle")
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
