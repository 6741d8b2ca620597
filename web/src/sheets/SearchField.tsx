import type { Ref } from "react";

interface SearchFieldProps {
  label: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
  className: string;
  // "text" where the words may also be an address to invite rather than a search.
  type?: "search" | "text";
  ref?: Ref<HTMLInputElement>;
}

// The field a sheet filters or finds with: typed words, never corrected or
// filled in by the browser.
export function SearchField({ label, placeholder, value, onChange, className, type = "search", ref }: SearchFieldProps) {
  return (
    <input
      ref={ref}
      className={`field-input ${className}`}
      type={type}
      aria-label={label}
      placeholder={placeholder}
      spellCheck={false}
      autoComplete="off"
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}
