"""Shared by the benchmark scripts: a DATA statement of our modelling language."""


def data_lines(name, vals):
    """The lines of ` NAME = v1 v2 ...;`, twenty values a line."""
    out = [" %s = " % name]
    for i in range(0, len(vals), 20):
        out.append("  " + " ".join(map(str, vals[i:i + 20])))
    out[-1] += ";"
    return out
