import { useState } from "react";
import { X } from "lucide-react";
import { Button, IconButton, TextField } from "../../design/ui";
import { MAX_TERMS, MAX_TERM_LENGTH, cleanFilterTerms } from "../policy";

export interface TermListProps {
  label: string;
  hint: string;
  terms: readonly string[];
  onChange: (terms: string[]) => void;
}

/** A list of filter terms: typed, split at commas, cleaned, each removable. */
export function TermList({ label, hint, terms, onChange }: TermListProps) {
  const [text, setText] = useState("");
  const full = terms.length >= MAX_TERMS;
  const add = (value: string) => {
    onChange(cleanFilterTerms([...terms, ...value.split(",")]));
    setText("");
  };
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-end gap-2">
        <TextField
          label={label}
          description={hint}
          value={text}
          maxLength={MAX_TERM_LENGTH}
          placeholder="Type and press Enter"
          className="flex-1"
          onChange={(value) => {
            if (value.includes(",")) add(value);
            else setText(value);
          }}
          onKeyDown={(e) => {
            if (e.key !== "Enter") {
              // Escape and the rest still reach the popover.
              e.continuePropagation();
              return;
            }
            e.preventDefault();
            if (text.trim() !== "" && !full) add(text);
          }}
        />
        <Button size="sm" className="mb-6" isDisabled={text.trim() === "" || full} onPress={() => add(text)}>
          Add
        </Button>
      </div>
      {terms.length > 0 ? (
        <ul aria-label={label} className="flex flex-wrap gap-1">
          {terms.map((term) => (
            <li key={term} className="inline-flex items-center gap-1 rounded-pill bg-surface-active py-0.5 pl-2 pr-0.5 text-xs text-fg">
              <span>{term}</span>
              <IconButton icon={X} size="sm" className="size-5" aria-label={`Remove ${term}`} onPress={() => onChange(terms.filter((t) => t !== term))} />
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
