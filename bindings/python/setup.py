"""The wheel's tag. A wheel that carries the shared libraries is for one platform, but for
any Python 3: the package loads them with ctypes, not as extension modules. Without them
(pip install from the sources) the package is pure Python. Everything else is in
pyproject.toml."""

import glob
import os

from setuptools import setup
from setuptools.dist import Distribution

HERE = os.path.dirname(os.path.abspath(__file__))
CARRIES_LIBRARIES = any(glob.glob(os.path.join(HERE, "kvcodeone", pattern))
                        for pattern in ("*kvcodeone*.so*", "*kvcodeone*.dll", "*kvcodeone*.dylib"))


class PlatformDistribution(Distribution):
    def has_ext_modules(self):
        return CARRIES_LIBRARIES


commands = {}
if CARRIES_LIBRARIES:
    try:
        from setuptools.command.bdist_wheel import bdist_wheel
    except ImportError:
        from wheel.bdist_wheel import bdist_wheel

    class PlatformWheel(bdist_wheel):
        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel

setup(distclass=PlatformDistribution, cmdclass=commands)
