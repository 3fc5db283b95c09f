#!/usr/bin/env python3
"""The layer check on small source trees: one that keeps its layers and one
fault of each kind."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as file:
        file.write(text)


def make_tree(root, links, includes, with_guide=True):
    """links: {folder: [folders]}; includes: {folder: [folders]}."""
    for folder, linked in links.items():
        names = ' '.join(f'kv_{name}' for name in linked)
        write(root, f'src/{folder}/CMakeLists.txt',
              f'# kv_{folder}\nadd_library(kv_{folder} STATIC {folder}.cpp)\n'
              f'target_link_libraries(kv_{folder} PUBLIC kv_options {names} Qt6::Core)\n')
        lines = [f'#include "{folder}.h"'] + [f'#include "{other}/{other}.h"'
                                               for other in includes.get(folder, [])]
        write(root, f'src/{folder}/{folder}.cpp', '\n'.join(lines) + '\n')
        write(root, f'src/{folder}/{folder}.h', '#pragma once\n')
    if with_guide:
        folders, owner = check_layers.read_targets(os.path.join(root, 'src'))
        allowed, _ = check_layers.allowed_folders(folders, owner)
        write(root, 'docs/developer-guide.md',
              f'# Guide\n\n{check_layers.TABLE_START}\n{check_layers.table(folders, allowed)}\n'
              f'{check_layers.TABLE_END}\n')


LAYERED = {'core': [], 'db': ['core'], 'windows': ['core', 'db']}


class LayerCheck(unittest.TestCase):
    def problems(self, links, includes, edit=None):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, links, includes)
            if edit:
                edit(root)
            return check_layers.check(root)[2]

    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(self.problems(LAYERED, LAYERED), [])

    def test_each_fault_is_found(self):
        def change_guide(root):
            path = os.path.join(root, 'docs', 'developer-guide.md')
            text = check_layers.read(path).replace('`core`, `db`', '`core`')
            write(root, 'docs/developer-guide.md', text)

        cases = [
            ('include of a folder the target does not link',
             LAYERED, {'core': [], 'db': ['core', 'windows'], 'windows': ['core', 'db']}, None,
             'src/db/ includes windows/, but kv_db does not link kv_windows'),
            ('link without an include',
             LAYERED, {'core': [], 'db': [], 'windows': ['core', 'db']}, None,
             'kv_db links kv_core, but src/db/ includes nothing of core/'),
            ('folders linking and including each other',
             {'core': [], 'db': ['core', 'windows'], 'windows': ['core', 'db']},
             {'core': [], 'db': ['core', 'windows'], 'windows': ['core', 'db']}, None,
             'folders include each other in a cycle: db -> windows -> db'),
            ('guide that differs from the build files',
             LAYERED, LAYERED, change_guide,
             'the layers table of docs/developer-guide.md differs from the build files'),
        ]
        for name, links, includes, edit, expected in cases:
            with self.subTest(name):
                problems = self.problems(links, includes, edit)
                self.assertTrue(any(expected in problem for problem in problems), problems)


if __name__ == '__main__':
    unittest.main()
