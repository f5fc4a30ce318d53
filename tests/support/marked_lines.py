"""What the tests of a checker share (the lint's, the layer check's): each planted line names the
rule it breaks, and the checker must find exactly those, with every rule it knows planted."""


def judge(run, expected, found, rules, planted="planted"):
    """The failures of a checker's run: not the exit status 1, a marked line not found, a line
    found that is not marked, a rule without a marked line. `expected` and `found` hold
    (file, line, rule) triples."""
    failures = []
    if run.returncode != 1:
        failures.append("exit status %d, expected 1" % run.returncode)
    for hit in sorted(expected - found):
        failures.append("not found: %s:%d %s" % hit)
    for hit in sorted(found - expected):
        failures.append("found but not %s: %s:%d %s" % ((planted,) + hit))
    for rule in sorted(rules - {hit[2] for hit in expected}):
        failures.append("nothing %s for rule %s" % (planted, rule))
    return failures
