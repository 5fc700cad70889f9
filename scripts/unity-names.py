#!/usr/bin/env python3
"""Names the private helpers two files of one library share.

Each folder library is compiled a few files to a unit (cmake/Kestrel.cmake, kestrel_unity_build):
the files of a unit share one scope, so two files' helpers of one name (in an anonymous namespace,
or static), or a helper named like something a header of the folder declares, either fail to
compile or, for functions of different parameters, quietly become overloads of each other. Run it after adding a private helper to a library:

    python3 scripts/unity-names.py

Needs Universal Ctags (Debian: universal-ctags). Prints each shared name with its files and
exits 1 when a pair is not kept apart by the folder's OWN_UNIT list; rename the helper (after
its file) or add the file to OWN_UNIT in the folder's CMakeLists.txt.
"""
import collections
import json
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def libraries():
    """Folder -> files listed in its OWN_UNIT, for every folder built by kestrel_folder_library."""
    found = {}
    for d, _, files in os.walk(here):
        if 'CMakeLists.txt' not in files or '/build' in d[len(here):] or '/tests' in d[len(here):]:
            continue
        text = open(os.path.join(d, 'CMakeLists.txt')).read()
        calls = re.findall(r'kestrel_folder_library\(([^)]*)\)', text)
        if not calls:
            continue
        own = set()
        for call in calls:
            m = re.search(r'OWN_UNIT\s+([^)]*)', call)
            if m:
                own.update(os.path.join(os.path.relpath(d, here), f) for f in m.group(1).split())
        found[os.path.relpath(d, here)] = own
    # The tests' shared support is compiled a few files to a unit too (tests/CMakeLists.txt); its
    # files built with their own flags stand apart, and the libraries beside it are files of their own.
    support = os.path.join(here, 'tests', 'support')
    text = open(os.path.join(here, 'tests', 'CMakeLists.txt')).read()
    apart = set(re.findall(r'(support/[\w/]+\.cpp)', ' '.join(re.findall(r'set_source_files_properties\(([^)]*)\)', text))))
    apart |= {'support/build_tree_resources.cpp', 'support/support_address_resources.cpp', 'support/text_fit.cpp'}
    if os.path.isdir(support):
        found['tests/support'] = {os.path.join('tests', f) for f in apart}
    return found


def public_names(headers):
    """Names the folder's headers declare at namespace scope (what an included header brings in)."""
    if not headers:
        return set()
    out = subprocess.run(['ctags', '--output-format=json', '--fields=+{scope}{kind}', '--c++-kinds=+p-l',
                          '-f', '-'] + headers, capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get('_type') == 'tag' and tag.get('scopeKind', 'namespace') == 'namespace' \
                and '__anon' not in tag.get('scope', '') and tag.get('kind') not in ('namespace', 'macro'):
            names.add(tag['name'])
    return names


def private_names(files):
    out = subprocess.run(['ctags', '--output-format=json', '--fields=+{scope}{kind}', '--fields-c++=+{properties}',
                          '--c++-kinds=-l-p', '-f', '-'] + files, capture_output=True, text=True, check=True).stdout
    names = collections.defaultdict(set)
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get('_type') != 'tag' or tag['name'].startswith('__anon') or tag.get('kind') == 'namespace':
            continue
        scope = tag.get('scope', '')
        in_anonymous = scope.split('::')[-1].startswith('__anon') if scope else False
        file_static = 'static' in tag.get('properties', '') and tag.get('scopeKind', 'namespace') == 'namespace'
        if in_anonymous or file_static:
            names[tag['name']].add(os.path.relpath(tag['path'], here))
    return names


def main():
    libs = libraries()
    bad = 0
    for folder, own in sorted(libs.items()):
        nested = [f for f in libs if f != folder and f.startswith(folder + '/')]
        files, headers = [], []
        for d, _, fs in os.walk(os.path.join(here, folder)):
            if any(os.path.relpath(d, here) == n or os.path.relpath(d, here).startswith(n + '/') for n in nested):
                continue
            files += [os.path.join(d, f) for f in fs if f.endswith(('.cpp', '.c'))]
            headers += [os.path.join(d, f) for f in fs if f.endswith('.h')]
        if not files:
            continue
        public = public_names(headers)
        for name, where in sorted(private_names(files).items()):
            shared = sorted(f for f in where if f not in own)
            if len(shared) > 1:
                bad += 1
                print(f'{folder}: {name} in {" ".join(shared)}')
            elif shared and name in public:
                # Another file of the unit may include the header that declares it publicly.
                bad += 1
                print(f'{folder}: {name} in {shared[0]} and in a header of the folder')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
