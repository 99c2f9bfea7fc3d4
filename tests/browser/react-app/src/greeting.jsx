import { useEffect, useState } from "react";

export function Greeting({ name }) {
  const [count, setCount] = useState(0);
  // An effect runs after the first render: the count shows it ran.
  useEffect(() => setCount((n) => n + 1), []);
  return (
    <p id="greeting">
      Hello from {name}, rendered {count > 0 ? "and updated" : "once"}
    </p>
  );
}
