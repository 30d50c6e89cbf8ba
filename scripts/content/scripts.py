"""Loading a sibling script as a module: the scripts have dashes in their names, so they are loaded from
their files. Each is loaded once per run; loading one writes nothing (a script writes from its main())."""
import importlib.machinery
import os
import types

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_loaded = {}


def load(name):
    """The module of scripts/NAME.py ("make-stadium")."""
    if name not in _loaded:
        loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(HERE, name + ".py"))
        module = types.ModuleType(loader.name)
        module.__file__ = loader.path
        loader.exec_module(module)
        _loaded[name] = module
    return _loaded[name]
