// A namespace opened in several blocks shares what earlier blocks export.
namespace A {
  export const x: number = 1;
  export function f(): number { return x; }
}
namespace A {
  export const y = x + 1;
  console.log(f(), y);
}
namespace B.C {
  export const z = 3;
}
namespace B.C {
  console.log(z, C.z);
}
namespace B {
  export namespace C { console.log(z + 1); }
}
