#!/usr/bin/env python3
"""Build step: resolves permission manifests and capabilities into the command table the bridge
checks, and fills in one content-security policy; writes both as C++ constant data.

Usage:
  security_tables.py --manifests M.json --capabilities C.json --policies P.json
                     --policy release|development --api-origin URL [--broker-origin ORIGIN]
                     [--require-origin-in DIR] --namespace ns::sub --header OUT.hpp --source OUT.cpp

Any dangling reference, duplicate identifier or malformed entry fails the build with a message
naming it, so a broken table never reaches a binary.
"""

import argparse
import json
import os
import sys
import urllib.parse


class DataError(Exception):
    pass


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise DataError(f"{path}: {e}")


# ---- permissions ----

def permission_name(kind, command):
    return f"{kind}-{command.replace('_', '-')}"


def command_key(rule, manifest_key, command):
    if manifest_key == rule["applicationManifest"]:
        return rule["applicationCommandKey"].replace("{command}", command)
    prefix = rule["componentPrefixDropped"]
    component = manifest_key[len(prefix):] if manifest_key.startswith(prefix) else manifest_key
    return rule["componentCommandKey"].replace("{component}", component).replace("{command}", command)


def expand_manifests(data):
    """Manifests in order, each {key, permissions: {id: {allow, deny, scope}}, default}."""
    rule = data["rule"]
    manifests = []
    seen = set()
    for entry in data["manifests"]:
        key = entry["key"]
        if key in seen:
            raise DataError(f"manifest {key} is listed twice")
        seen.add(key)
        permissions = {}
        for command in entry.get("commands", []):
            if not command or not all(c.isalnum() or c == "_" for c in command):
                raise DataError(f"manifest {key}: bad command name {command!r}")
            target = command_key(rule, key, command)
            for kind, field in (("allow", "allow"), ("deny", "deny")):
                name = permission_name(kind, command)
                if name in permissions:
                    raise DataError(f"manifest {key}: permission {name} is defined twice")
                permissions[name] = {"allow": [target] if field == "allow" else [],
                                     "deny": [target] if field == "deny" else [], "scope": None}
        for extra in entry.get("extraPermissions", []):
            name = extra["identifier"]
            if name in permissions:
                raise DataError(f"manifest {key}: permission {name} is defined twice")
            scope = extra.get("scope")
            if scope is None:
                raise DataError(f"manifest {key}: {name} allows no command and carries no scope")
            permissions[name] = {"allow": [], "deny": [], "scope": scope}
        manifests.append({"key": key, "permissions": permissions, "default": entry.get("default")})
    return rule, manifests


def resolve_reference(reference, by_key, app_key, stack=()):
    """The permissions (manifest key, identifier) a reference stands for, sets expanded."""
    if ":" in reference:
        manifest_key, _, identifier = reference.rpartition(":")
    else:
        manifest_key, identifier = app_key, reference
    manifest = by_key.get(manifest_key)
    if manifest is None:
        raise DataError(f"reference {reference}: no manifest {manifest_key}")
    if identifier == "default":
        if manifest["default"] is None:
            raise DataError(f"reference {reference}: manifest {manifest_key} has no default set")
        if reference in stack:
            raise DataError(f"reference {reference}: default sets refer to each other")
        resolved = []
        for member in manifest["default"]:
            # Members are identifiers of the same manifest, or references of other manifests.
            inner = member if ":" in member else (member if manifest_key == app_key else f"{manifest_key}:{member}")
            resolved += resolve_reference(inner, by_key, app_key, stack + (reference,))
        return resolved
    if identifier not in manifest["permissions"]:
        raise DataError(f"reference {reference}: manifest {manifest_key} has no permission {identifier}")
    return [(manifest_key, identifier)]


def resolve(manifest_data, capability_data):
    rule, manifests = expand_manifests(manifest_data)
    by_key = {m["key"]: m for m in manifests}
    app_key = rule["applicationManifest"]
    for m in manifests:  # every default set must resolve, used or not
        if m["default"] is not None:
            resolve_reference(m["key"] + ":default" if m["key"] != app_key else "default", by_key, app_key)

    allowed, denied, scopes = {}, {}, {}
    windows_seen = set()
    for capability in capability_data["capabilities"]:
        windows = capability["windows"]
        if not windows:
            raise DataError(f"capability {capability['identifier']} applies to no window")
        windows_seen.update(windows)
        for reference in capability["permissions"]:
            for manifest_key, identifier in resolve_reference(reference, by_key, app_key):
                permission = by_key[manifest_key]["permissions"][identifier]
                for key in permission["allow"]:
                    allowed.setdefault(key, set()).update(windows)
                for key in permission["deny"]:
                    denied.setdefault(key, set()).update(windows)
                if permission["scope"] is not None:
                    component = command_key(rule, manifest_key, "x").split("|")[0][len("plugin:"):]
                    entry = scopes.setdefault(component, {"allow": [], "deny": []})
                    for field in ("allow", "deny"):
                        for value in permission["scope"].get(field, []):
                            if value not in entry[field]:
                                entry[field].append(value)
    for reference in capability_data.get("deniedToEveryPage", []):
        for manifest_key, identifier in resolve_reference(reference, by_key, app_key):
            permission = by_key[manifest_key]["permissions"][identifier]
            if not permission["deny"]:
                raise DataError(f"deniedToEveryPage: {reference} denies nothing")
            for key in permission["deny"]:
                denied.setdefault(key, set()).update(windows_seen)

    # A denial wins over any grant for the same window.
    withheld = {}
    for key, windows in denied.items():
        taken = allowed.get(key, set()) & windows
        if taken:
            withheld[key] = taken
            allowed[key] -= taken
            if not allowed[key]:
                del allowed[key]
    known = sorted({k for m in manifests for p in m["permissions"].values() for k in p["allow"] + p["deny"]})
    return {"manifests": manifests, "allowed": allowed, "withheld": withheld, "known": known, "scopes": scopes,
            "shell_events": list(capability_data.get("shellEvents", []))}


# ---- content-security policy ----

def origin_of(url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        raise DataError(f"the API base URL {url!r} is not an http(s) address")
    return f"{parts.scheme}://{parts.netloc.rsplit('@', 1)[-1]}"


def build_policy(data, which, values):
    release = data["release"]
    order = data["order"]
    if sorted(order) != sorted(release):
        raise DataError("the release policy's directives differ from the directive order")
    policy = dict(release)
    if which == "development":
        for name, sources in data["development"].items():
            if name not in release:
                raise DataError(f"the development policy adds an unknown directive {name}")
            policy[name] = sources
    elif which != "release":
        raise DataError(f"unknown policy {which!r}")
    text = []
    for name in order:
        sources = []
        for source in policy[name]:
            if source.startswith("{") and source.endswith("}"):
                role = source[1:-1]
                if role not in values:
                    raise DataError(f"policy source {source} names no known origin")
                sources += values[role]
            else:
                sources.append(source)
        text.append(name + " " + " ".join(sources))
    return "; ".join(text)


# ---- output ----

def cpp_string(text):
    return json.dumps(text, ensure_ascii=True)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def published_manifests(manifests):
    out = {}
    for m in manifests:
        entry = {"permissions": {}, "sets": {}}
        for identifier, permission in m["permissions"].items():
            p = {"commands": {"allow": permission["allow"], "deny": permission["deny"]}}
            if permission["scope"] is not None:
                p["scope"] = permission["scope"]
            entry["permissions"][identifier] = p
        if m["default"] is not None:
            entry["default_permission"] = {"identifier": "default", "description": "", "permissions": m["default"]}
        out[m["key"]] = entry
    # Keys in context order.
    return [[m["key"], out[m["key"]]] for m in manifests]


def generate(tables, policy_name, policy_text, namespace, header_name):
    lines = [f'#include "{header_name}"', "", f"namespace {namespace} {{", "",
             "framework::Acl acl_table() {", "  framework::Acl acl;",
             "  // A command no manifest names is refused before it is dispatched.",
             "  acl.refuse_unknown = true;"]
    for key in tables["known"]:
        lines.append(f"  acl.known.emplace({cpp_string(key)});")
    for key in sorted(tables["allowed"]):
        labels = ", ".join(cpp_string(w) for w in sorted(tables["allowed"][key]))
        lines.append(f"  acl.grant({cpp_string(key)}, {{{labels}}});")
    for component, scope in sorted(tables["scopes"].items()):
        def values(items):
            return ", ".join(cpp_string(v["url"] if isinstance(v, dict) and "url" in v else json.dumps(v))
                             for v in items)
        lines.append(f"  acl.global_scopes[{cpp_string(component)}] = {{{{{values(scope['allow'])}}}, "
                     f"{{{values(scope['deny'])}}}}};")
    for event in tables["shell_events"]:
        lines.append(f"  acl.reserved_events.emplace({cpp_string(event)});")
    lines += ["  return acl;", "}", "",
              "std::map<std::string, std::vector<std::string>> withheld_grants() {", "  return {"]
    for key in sorted(tables["withheld"]):
        labels = ", ".join(cpp_string(w) for w in sorted(tables["withheld"][key]))
        lines.append(f"      {{{cpp_string(key)}, {{{labels}}}}},")
    manifests = json.dumps(published_manifests(tables["manifests"]), separators=(",", ":"))
    lines += ["  };", "}", "",
              f"std::string_view permission_manifests_json() {{ return {cpp_string(manifests)}; }}", "",
              f"std::string_view content_security_policy() {{ return {cpp_string(policy_text)}; }}", "",
              f"std::string_view content_security_policy_name() {{ return {cpp_string(policy_name)}; }}", "",
              f"}}  // namespace {namespace}", ""]
    header = ["#pragma once", "// Generated at build time from the permission and policy data; do not edit.",
              "#include <map>", "#include <string>", "#include <string_view>", "#include <vector>", "",
              '#include "framework/acl.hpp"', "", f"namespace {namespace} {{", "",
              "// The resolved command table: every manifest command known, the grants per window, the",
              "// global scopes and the events only the application emits.",
              "framework::Acl acl_table();",
              "// Grants that a capability made but a denial for every page took away (key -> windows).",
              "std::map<std::string, std::vector<std::string>> withheld_grants();",
              "// The published manifests as JSON: [[key, manifest], …] in context order.",
              "std::string_view permission_manifests_json();",
              "// The complete Content-Security-Policy header value of this build, and its name.",
              "std::string_view content_security_policy();",
              "std::string_view content_security_policy_name();", "",
              f"}}  // namespace {namespace}", ""]
    return "\n".join(header), "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser()
    for name in ("manifests", "capabilities", "policies", "policy", "api-origin", "namespace", "header", "source"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--broker-origin", default="")
    parser.add_argument("--require-origin-in", default="")
    args = parser.parse_args(argv)
    try:
        tables = resolve(load(args.manifests), load(args.capabilities))
        policies = load(args.policies)
        api = origin_of(args.api_origin)
        values = {"api": [api], "broker": [args.broker_origin] if args.broker_origin else []}
        for role, sources in policies.get("origins", {}).items():
            values[role] = list(sources)
        policy_text = build_policy(policies, args.policy, values)
        if args.require_origin_in:
            check_origin_in(args.require_origin_in, api)
    except (DataError, KeyError, TypeError) as e:
        print(f"security tables: {e}", file=sys.stderr)
        return 1
    header, source = generate(tables, args.policy, policy_text, args.namespace, os.path.basename(args.header))
    write_if_changed(args.header, header)
    write_if_changed(args.source, source)
    return 0


def check_origin_in(folder, origin):
    """The built web app must talk to the same API origin that connect-src allows."""
    needle = origin.encode()
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith((".js", ".html")):
                with open(os.path.join(root, name), "rb") as f:
                    if needle in f.read():
                        return
    raise DataError(f"the web app in {folder} was not built for the API origin {origin}; rebuild it with the "
                    "same API base URL setting as the shell")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
